#include <gtk/gtk.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "events/event_page.h"
#include "events/fake_portal.h"
#include "harness.h"
#include "shell/theme_watch.h"

namespace veltrane::testing {
namespace {

bool prefers_dark() {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark;
}

struct OpeningCase {
  const char* name;
  FakePortal::Answer answer;
  bool dark;
};

class OpeningTheme : public EventPageTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OpeningTheme, FollowsThePortalsColourScheme) {
  fake_portal().set_answer(GetParam().answer);
  start(event_page());
  EXPECT_EQ(prefers_dark(), GetParam().dark);
}

INSTANTIATE_TEST_SUITE_P(Portal, OpeningTheme,
                         ::testing::Values(OpeningCase{"prefer_dark", FakePortal::Number{1}, true},
                                           OpeningCase{"no_preference", FakePortal::Number{0}, false},
                                           OpeningCase{"prefer_light", FakePortal::Number{2}, false},
                                           OpeningCase{"reply_of_another_type", FakePortal::Text{"dark"},
                                                       false},
                                           OpeningCase{"no_setting", FakePortal::NoSettings{}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using ThemeChange = EventPageTest;

TEST_F(ThemeChange, SwitchingTheDesktopToLightSwitchesTheWindowAndTellsThePage) {
  fake_portal().set_answer(FakePortal::Number{1});
  start(event_page());
  ASSERT_TRUE(prefers_dark());
  auto theme = invoke("plugin:window|theme");
  // The window family answers from the same portal once it is registered.
  if (theme.error != Json("plugin window not found")) {
    ASSERT_TRUE(theme.ok) << theme.error;
    EXPECT_EQ(theme.value, "dark");
  }
  ASSERT_TRUE(
      run_js("return await listenAs('theme', 'shell://theme-changed', {kind: 'Window', label: 'main'});").ok);

  // Other settings, and the colour scheme of another namespace, are not theme changes.
  fake_portal().emit_change("org.freedesktop.appearance", "accent-color",
                            g_variant_new("(ddd)", 1.0, 0.0, 0.0));
  fake_portal().emit_change("org.gnome.desktop.interface", "color-scheme", g_variant_new_uint32(1));
  fake_portal().emit_change("org.freedesktop.appearance", "color-scheme", g_variant_new_string("dark"));
  fake_portal().emit_change("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(0));

  auto heard = run_js(
      "while (!heard.some((h) => h.tag === 'theme')) await new Promise((r) => setTimeout(r, 10));"
      " await settle('after theme');"
      " return heard.filter((h) => h.tag === 'theme').map((h) => h.envelope.payload);");
  ASSERT_TRUE(heard.ok) << heard.error;
  EXPECT_EQ(heard.value, Json::array({"light"}));
  EXPECT_FALSE(prefers_dark());
}

// A portal that comes onto the bus after the shell, or comes back after it was away: the colour
// scheme is read again, and only a scheme other than the one shown switches the window and tells
// the page, once.
struct ReturnCase {
  const char* name;
  std::optional<std::uint32_t> at_start;  // none: no portal when the shell starts
  std::uint32_t on_return;
  Json heard;
};

void PrintTo(const ReturnCase& c, std::ostream* out) {
  *out << c.name;
}

class PortalReturns : public EventPageTest, public ::testing::WithParamInterface<ReturnCase> {
 protected:
  // The portal is there again for the cases after this one, however this one ended.
  void TearDown() override {
    EventPageTest::TearDown();
    fake_portal().start();
  }
};

TEST_P(PortalReturns, TheSchemeIsReadAgainAndAppliedWhenItDiffers) {
  const auto& c = GetParam();
  if (c.at_start) {
    fake_portal().set_answer(FakePortal::Number{*c.at_start});
  } else {
    fake_portal().stop();
  }
  start(event_page());
  EXPECT_EQ(prefers_dark(), c.at_start == 1u);
  ASSERT_TRUE(
      run_js("return await listenAs('theme', 'shell://theme-changed', {kind: 'Window', label: 'main'});").ok);

  if (c.at_start) fake_portal().stop();
  fake_portal().set_answer(FakePortal::Number{c.on_return});
  const unsigned reads_before = fake_portal().reads();
  fake_portal().start();
  // The shell's Read is answered before the change signal below, on the same connection.
  ASSERT_TRUE(wait_until([&] { return fake_portal().reads() > reads_before; }));
  const bool return_dark = c.on_return == 1;
  fake_portal().emit_change("org.freedesktop.appearance", "color-scheme",
                            g_variant_new_uint32(return_dark ? 0 : 1));

  Json expected = c.heard;
  expected.push_back(return_dark ? "light" : "dark");
  auto heard = run_js(
      "const themes = () => heard.filter((h) => h.tag === 'theme').map((h) => h.envelope.payload);"
      " while (!themes().includes(" +
      expected.back().dump() +
      ")) await new Promise((r) => setTimeout(r, 10));"
      " await settle('after theme');"
      " return themes();");
  ASSERT_TRUE(heard.ok) << heard.error;
  EXPECT_EQ(heard.value, expected);
  EXPECT_EQ(prefers_dark(), !return_dark);
}

INSTANTIATE_TEST_SUITE_P(
    Portal, PortalReturns,
    ::testing::Values(ReturnCase{"started_after_the_shell", std::nullopt, 1, Json::array({"dark"})},
                      ReturnCase{"started_after_the_shell_light", std::nullopt, 0, Json::array()},
                      ReturnCase{"back_with_another_scheme", 1, 2, Json::array({"light"})},
                      ReturnCase{"back_with_the_same_scheme", 1, 1, Json::array()}),
    [](const auto& info) { return std::string(info.param.name); });

// Collects warnings of the default log domain, which may arrive on any thread.
class WarningLog {
 public:
  WarningLog() { m_handler = g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, on_message, this); }
  ~WarningLog() { g_log_remove_handler(nullptr, m_handler); }

  bool contains(const std::string& text) {
    std::lock_guard lock(m_mutex);
    return m_text.find(text) != std::string::npos;
  }

 private:
  static void on_message(const char*, GLogLevelFlags, const char* message, gpointer data) {
    auto* self = static_cast<WarningLog*>(data);
    std::lock_guard lock(self->m_mutex);
    self->m_text += message;
    self->m_text += '\n';
  }

  std::mutex m_mutex;
  std::string m_text;
  guint m_handler = 0;
};

TEST_F(ThemeChange, AChangeAfterTheLoopEndedIsDroppedWithAWarning) {
  fake_portal().set_answer(FakePortal::Number{0});
  // A watch with no application left to hand its changes to.
  ThemeWatch watch;
  ASSERT_EQ(Application::current(), nullptr);
  // Once a read is answered the watch is subscribed: it subscribes before it reads.
  std::atomic<bool> answered{false};
  watch.read([&](Theme) { answered = true; });
  ASSERT_TRUE(wait_until([&] { return answered.load(); }));
  WarningLog log;
  fake_portal().emit_change("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(1));
  EXPECT_TRUE(wait_until([&] { return log.contains("Failed to send theme change via channel: "); }));
}

}  // namespace
}  // namespace veltrane::testing
