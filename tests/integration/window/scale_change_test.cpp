// A scale change while the program runs, made the way a desktop makes it: under X11 an XSETTINGS
// manager (a client of its own on the test's X server) announces a new window scaling factor,
// under Wayland the compositor gives its output a new scale.
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "events/event_page.h"
#include "shell/window.h"
#include "window/xsettings_manager.h"

namespace veltrane::testing {
namespace {

class ScaleChange : public EventPageTest {
 protected:
  bool set_desktop_scale(int scale) {
    if (on_wayland()) return run_program({"swaymsg", "output * scale " + std::to_string(scale)});
    if (!m_manager) m_manager.emplace();
    if (!m_manager->connected()) return false;
    m_manager->set_window_scale(scale);
    return true;
  }

 private:
  std::optional<XSettingsManager> m_manager;
};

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

  ASSERT_TRUE(set_desktop_scale(2));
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
