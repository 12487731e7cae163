/*
 * Checks the window labelled `main` through three views of it: GTK for title, geometry and icon,
 * the page for addresses and responses, and the application object for labels and exit state. Each
 * test calls start() before anything else, and those that need the toolkit's window get it from
 * gtk_window_of. Sizes, positions and the end of the loop are polled with wait_until, because the
 * window system and the main loop settle them some time after the call that asked for them.
 */
#include <gtk/gtk.h>

#include "harness.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

using MainWindow = ShellTest;

// Answers null when no window is labelled `main`, so a missing window can be asserted on before
// GTK is handed the pointer.
GtkWindow* gtk_window_of(Application& app) {
  auto window = app.window("main");
  return window ? static_cast<GtkWindow*>(window->native_handle()) : nullptr;
}

TEST_F(MainWindow, OpensWithTheDefinitionsTitleSizeAndIcon) {
  start();
  GtkWindow* window = gtk_window_of(app());
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(gtk_window_get_title(window), "Veltrane - AI Protection");
  ASSERT_TRUE(wait_until([&] {
    int width, height;
    gtk_window_get_size(window, &width, &height);
    return width == 1280 && height == 850;
  }));
  GdkPixbuf* icon = gtk_window_get_icon(window);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 32);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
  // 32 pixels of 4 bytes (RGBA) make 128, so the rows follow each other without padding.
  EXPECT_EQ(gdk_pixbuf_get_rowstride(icon), 128);
}

TEST_F(MainWindow, IsCentredInThePrimaryMonitorsWorkArea) {
  VELTRANE_X11_ONLY("a Wayland client neither places its window nor learns where it is");
  start();
  GtkWindow* window = gtk_window_of(app());
  GdkRectangle area;
  gdk_monitor_get_workarea(gdk_display_get_primary_monitor(gdk_display_get_default()), &area);
  // The work area's own origin is added because a panel or another monitor can shift it from zero.
  // For an area of 1920 by 1040 at 0,0 the window belongs at (1920 - 1280) / 2 = 320 and (1040 -
  // 850) / 2 = 95.
  int expected_x = area.x + (area.width - 1280) / 2;
  int expected_y = area.y + (area.height - 850) / 2;
  ASSERT_TRUE(wait_until([&] {
    int x, y;
    gtk_window_get_position(window, &x, &y);
    return x == expected_x && y == expected_y;
  })) << "expected "
      << expected_x << "," << expected_y;
}

TEST_F(MainWindow, CannotBeMadeSmallerThanItsMinimum) {
  VELTRANE_X11_ONLY("the window manager refuses the size; weston leaves the minimum to the client");
  start();
  GtkWindow* window = gtk_window_of(app());
  // Both sides are below the minimum, so each has to be raised on its own, to 900 and to 650.
  gtk_window_resize(window, 200, 100);
  ASSERT_TRUE(wait_until([&] {
    int width, height;
    gtk_window_get_size(window, &width, &height);
    return width == 900 && height == 650;
  }));
}

TEST_F(MainWindow, ClosingTheLastWindowEndsTheLoopWithStatusZero) {
  start();
  gtk_window_close(gtk_window_of(app()));
  ASSERT_TRUE(wait_until([&] { return app().exiting(); }));
  EXPECT_EQ(app().exit_status(), 0);
  EXPECT_EQ(app().window("main"), nullptr);
}

TEST_F(MainWindow, LoadsTheFrontendAddressUnchanged) {
  start();
  auto location = run_js("return window.location.href;");
  ASSERT_TRUE(location.ok) << location.error;
  EXPECT_EQ(location.value, server().url("/"));
}

TEST_F(MainWindow, RefusesInvalidAndDuplicateLabels) {
  start();
  struct Case {
    const char* label;
    const char* error;
  };
  // The space and the `!` fail the character rule; `main` passes it and is refused only because
  // start() has already opened a window of that label.
  const Case cases[] = {
      {"my window", "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`."},
      {"main!", "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`."},
      {"main", "a window with label `main` already exists"},
  };
  for (const auto& c : cases) {
    WindowDefinition definition;
    definition.label = c.label;
    auto window = app().create_window(definition);
    ASSERT_FALSE(window) << c.label;
    EXPECT_EQ(window.error().message, c.error);
  }
  EXPECT_EQ(app().windows().size(), 1u);
}

TEST_F(MainWindow, ShellSchemeAnswersAssetNotFound) {
  start();
  // fetch resolves for an HTTP error status too, so the 500 and its body can be read here without
  // a rejection.
  auto answer = run_js(
      "const response = await fetch('shell://localhost/');"
      "return [response.status, response.headers.get('Content-Type'), await response.text(),"
      "        response.headers.has('Content-Security-Policy')];");
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value, Json::parse(R"([500, "text/plain", "asset not found: index.html", false])"));
}

}  // namespace
}  // namespace veltrane::testing
