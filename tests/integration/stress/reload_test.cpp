#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <webkit2/webkit2.h>

#include "bridge/page_channel.h"
#include "commands/image/image.h"
#include "shell/window.h"
#include "stress_page.h"

namespace veltrane::testing {
namespace {

constexpr int kReloads = 50;

// Sends large payloads, which go through the channel-data queue and a fetch, on a page channel
// and on a reply channel from a thread of its own, one pair every `pause`, until stopped.
class ChannelSender {
 public:
  ChannelSender(std::shared_ptr<Webview> webview, ChannelContext channels, CallbackId id,
                std::chrono::milliseconds pause)
      : m_channel(std::make_unique<PageChannel>(id, webview, channels)) {
    m_thread = std::thread([this, webview, channels, id, pause] {
      const std::string json = "[\"" + std::string(kInlineJsonLimit, 'x') + "\"]";
      while (!m_stop) {
        m_channel->send(JsonText{json});
        send_on_reply_channel(channels, webview, id + 1, Bytes(kInlineBytesLimit * 4, 7));
        ++m_sent;
        std::this_thread::sleep_for(pause);
      }
    });
  }
  ~ChannelSender() { stop(); }

  // Stops sending and lets go of the page channel, which sends its end notice.
  void stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    m_channel.reset();
  }
  int sent() const { return m_sent; }

 private:
  std::unique_ptr<PageChannel> m_channel;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_sent{0};
  std::thread m_thread;
};

class Reloads : public StressTest {
 protected:
  ChannelContext channels() { return bridge_of(app()).services().channels; }

  CallbackId page_callback() {
    auto id = run_js("return window.__SHELL_INTERNALS__.transformCallback(() => {});");
    EXPECT_TRUE(id.ok) << id.error;
    return id.ok ? id.value.get<CallbackId>() : 0;
  }

  // Destroys the main window and waits until it is gone.
  void close_main_window() {
    auto window = app().window("main");
    ASSERT_TRUE(window);
    window->destroy();
    ASSERT_TRUE(wait_until([&] { return !window->alive(); }));
  }
};

// Page code, not awaited: calls of every speed that are still running when the reload comes.
std::string pending_calls(ResourceId image) {
  return "const internals = window.__SHELL_INTERNALS__;"
         "for (let i = 0; i < 100; i++) internals.invoke('plugin:path|join', {paths: ['/pending', `${i}`]});"
         "for (let i = 0; i < 10; i++) internals.invoke('plugin:image|rgba', {rid: " +
         std::to_string(image) +
         "});"
         "for (let i = 0; i < 10; i++) internals.invoke('plugin:event|listen', {event: 'stress:reload',"
         " target: {kind: 'Any'}, handler: internals.transformCallback(() => {})});"
         "for (let i = 0; i < 10; i++) internals.invoke('plugin:event|emit', {event: 'stress:reload', "
         "payload: i});"
         "for (let i = 0; i < 10; i++) internals.invoke('plugin:window|inner_size');"
         "return null;";
}

TEST_F(Reloads, FiftyReloadsWithCallsAndTransfersPendingLeaveNothingQueuedOnceTheWindowIsGone) {
  open(Transport::Scheme);
  auto webview = app().webview("main");
  auto* view = WEBKIT_WEB_VIEW(webview->native_handle());
  int finished = 0;
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(data);
                   }),
                   &finished);
  ResourceId image = webview->resources().add(
      std::make_shared<ImageResource>(ImageData{Bytes(std::size_t{64} * 64 * 4, 9), 64, 64}));

  ChannelSender sender(webview, channels(), page_callback(), std::chrono::milliseconds(4));
  for (int reload = 0; reload < kReloads; ++reload) {
    ASSERT_TRUE(run_js(pending_calls(image)).ok) << reload;
    webkit_web_view_reload(view);
    ASSERT_TRUE(wait_until([&] { return finished == reload + 1; })) << "reload " << reload;
  }
  sender.stop();
  std::cout << kReloads << " reloads, " << sender.sent() << " large sends on each channel, "
            << channels().queue->size("main") << " payloads left in the queue before closing\n";

  // The document after all that works as before.
  EXPECT_EQ(invoke("plugin:app|version").value, "2.3.0");
  EXPECT_EQ(invoke("plugin:path|join", Json{{"paths", {"/after", "reloads"}}}).value, "/after/reloads");

  close_main_window();
  EXPECT_EQ(channels().queue->size("main"), 0u);
}

TEST_F(Reloads, LargeSendsRacingTheWindowCloseLeaveNothingQueued) {
  open(Transport::Scheme);
  auto webview = app().webview("main");
  {
    // Without a pause: the close lands between a sender's check for its web view and its push.
    ChannelSender first(webview, channels(), page_callback(), std::chrono::milliseconds(0));
    ChannelSender second(webview, channels(), page_callback(), std::chrono::milliseconds(0));
    pump_for(std::chrono::milliseconds(200));
    close_main_window();
    pump_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(channels().queue->size("main"), 0u);
}

}  // namespace
}  // namespace veltrane::testing
