// Runs the event scripts in node against a stand-in `window`, to check what the page does with them.
// Skipped where node is not installed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "bridge/event_bus.h"
#include "bridge/event_scripts.h"
#include "event_family_scripts_js.h"
#include "event_scripts_js.h"
#include "fake_webviews.h"

namespace veltrane {
namespace {

using testing::FakeWebviews;

// A stand-in for the bridge object: records the callbacks the scripts run; handler 13 throws.
constexpr std::string_view kPrelude = R"js(
globalThis.window = globalThis;
const calls = [];
const unregistered = [];
window.__SHELL_INTERNALS__ = {
  runCallback(id, data) { calls.push([id, data]); if (id === 13) throw new Error('handler failed'); },
  unregisterCallback(id) { unregistered.push(id); },
};
console.error = () => {};
const run = (script) => (0, eval)(script);
)js";

// What the test reads back: the callbacks run and the shape of the listener store.
constexpr std::string_view kReport = R"js(
const storeName = '__internal_unstable_listeners_object_id__';
const store = window[storeName];
const storeProperty = Object.getOwnPropertyDescriptor(window, storeName);
const eventProperty = Object.getOwnPropertyDescriptor(store, 'shell://resize');
const listenerProperty = Object.getOwnPropertyDescriptor(store['shell://resize'], String(ids[0]));
process.stdout.write(JSON.stringify({
  calls,
  unregistered,
  store: {
    writable: storeProperty.writable, configurable: storeProperty.configurable,
    prototype: Object.getPrototypeOf(store),
  },
  event: {
    writable: eventProperty.writable, configurable: eventProperty.configurable,
    prototype: Object.getPrototypeOf(store['shell://resize']),
  },
  listener: { configurable: listenerProperty.configurable, value: listenerProperty.value },
}));
)js";

bool have_node() {
  return std::system("command -v node >/dev/null 2>&1") == 0;
}

// The program goes into a file of its own: test processes of other builds run at the same time.
std::string run_node(const std::string& program) {
  std::string path = ::testing::TempDir() + "event_page_test_XXXXXX.js";
  const int fd = mkstemps(path.data(), 3);
  if (fd < 0) {
    ADD_FAILURE() << "no temporary file for the program";
    return {};
  }
  close(fd);
  std::ofstream(path) << program;
  std::string output;
  if (FILE* pipe = popen(("node " + path).c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << output;
  }
  std::remove(path.c_str());
  return output;
}

std::string run_line(std::string_view script) {
  return "run(" + Json(script).dump() + ");\n";
}

TEST(EventPageScripts, ListenerStoreDeliveryAndUnregister) {
  if (!have_node()) GTEST_SKIP() << "node is not installed";

  FakeWebviews webviews;
  auto main = webviews.open("main");
  EventBus bus(webviews.lookup());
  std::string program(kPrelude);
  // Before the bridge script has run, a delivery finds no delivery function and does nothing.
  program += run_line(emit_script(R"({"event":"shell://resize","payload":null})", std::vector<EventId>{1}));
  program += run_line(js::event_delivery_js);
  program += run_line(js::event_plugin_js);

  std::vector<EventId> ids;
  for (CallbackId handler : {11, 13, 12}) {
    ids.push_back(*bus.listen("main", "shell://resize", DeliveryTarget::window("main"), handler));
  }
  EXPECT_TRUE(bus.emit_for_window("main", "shell://resize", Json{{"width", 800}, {"height", 600}}));
  // An id that the page never stored (a listener of an earlier document) is skipped.
  program += "const ids = " + Json(ids).dump() + ";\n";
  for (const auto& script : main->take_scripts()) program += run_line(script);
  program += run_line(emit_script(R"({"event":"shell://resize","payload":"late"})",
                                  std::vector<EventId>{ids[2] + 100, ids[2]}));
  // The same in the runs form that a row of consecutive ids travels in.
  program += run_line(emit_script(R"({"event":"shell://resize","payload":"run"})",
                                  std::vector<EventId>{ids[2], ids[2] + 1, ids[2] + 2}));
  program += run_line(emit_script(R"({"event":"unheard","payload":null})", std::vector<EventId>{ids[0]}));
  program += "window.__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener('shell://resize', ids[1]);\n";
  program += "window.__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener('shell://resize', 999999);\n";
  program += "window.__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener('unheard', ids[0]);\n";
  program += kReport;

  const auto report = Json::parse(run_node(program));
  const Json size = {{"width", 800}, {"height", 600}};
  const auto envelope = [](const Json& payload, EventId id) {
    return Json{{"event", "shell://resize"}, {"payload", payload}, {"id", id}};
  };
  EXPECT_EQ(report["calls"], Json::array({
                                 Json::array({11, envelope(size, ids[0])}),
                                 Json::array({13, envelope(size, ids[1])}),
                                 Json::array({12, envelope(size, ids[2])}),
                                 Json::array({12, envelope("late", ids[2])}),
                                 Json::array({12, envelope("run", ids[2])}),
                             }));
  EXPECT_EQ(report["unregistered"], Json::array({13}));
  EXPECT_EQ(report["store"], Json::parse(R"({"writable": false, "configurable": false, "prototype": null})"));
  EXPECT_EQ(report["event"], Json::parse(R"({"writable": false, "configurable": false, "prototype": null})"));
  EXPECT_EQ(report["listener"], Json::parse(R"({"configurable": true,
                            "value": {"target": {"kind": "Window", "label": "main"}, "handlerId": 11}})"));
}

}  // namespace
}  // namespace veltrane
