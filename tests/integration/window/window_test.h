#pragma once

#include <string_view>

#include <gtk/gtk.h>

#include "harness.h"
#include "shell/window.h"

namespace veltrane::testing {

// The main window's tests: its toolkit window, and calls that must succeed.
class WindowTest : public ShellTest {
 protected:
  GtkWindow* native() { return static_cast<GtkWindow*>(app().window("main")->native_handle()); }

  Json call(std::string_view command, const Json& args = Json::object()) {
    auto result = invoke(command, args);
    EXPECT_TRUE(result.ok) << command << ": " << result.error;
    return result.value;
  }
};

inline Json point(int x, int y) { return Json{{"x", x}, {"y", y}}; }
inline Json extent(int width, int height) { return Json{{"width", width}, {"height", height}}; }

}  // namespace veltrane::testing
