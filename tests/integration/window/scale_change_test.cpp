// A scale change while the program runs, made the way a desktop makes it: an XSETTINGS manager
// (a client of its own on the test's X server) announces a new window scaling factor.
#include <gtk/gtk.h>

#include <string>

#include "events/event_page.h"
#include "shell/window.h"
#include "window/xsettings_manager.h"

namespace veltrane::testing {
namespace {

using ScaleChange = EventPageTest;

TEST_F(ScaleChange, ChangesThatAlterThePhysicalSizeRaiseAResizeToo) {
  start(event_page());
  auto* window = static_cast<GtkWindow*>(app().window("main")->native_handle());
  ASSERT_EQ(gtk_widget_get_scale_factor(GTK_WIDGET(window)), 1);
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }));
  ASSERT_TRUE(run_js("await listenAs('scale', 'shell://scale-change', {kind: 'Window', label: 'main'});"
                     " await listenAs('resize', 'shell://resize', {kind: 'Window', label: 'main'});")
                  .ok);
  int width, height;
  gtk_window_get_size(window, &width, &height);

  XSettingsManager manager;
  ASSERT_TRUE(manager.connected());
  manager.set_window_scale(2);
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_scale_factor(GTK_WIDGET(window)) == 2; }));
  const std::string doubled = Json{{"width", 2 * width}, {"height", 2 * height}}.dump();
  auto heard =
      run_js("const doubled = " + Json(doubled).dump() +
             ";"
             " const texts = (tag) => heard.filter((h) => h.tag === tag)"
             "   .map((h) => JSON.stringify(h.envelope.payload));"
             " while (!texts('resize').includes(doubled)) await new Promise((r) => setTimeout(r, 10));"
             " return texts('scale');");
  ASSERT_TRUE(heard.ok) << heard.error;
  EXPECT_EQ(heard.value, Json::array({R"({"scaleFactor":2,"size":)" + doubled + "}"}));
}

}  // namespace
}  // namespace veltrane::testing
