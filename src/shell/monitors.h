#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/window_placement.h"

namespace veltrane {

class Window;

// One monitor as the display reports it: geometry in logical pixels plus the scale factor that
// turns them into device pixels. Main-thread only, like every display query.
struct MonitorInfo {
  std::optional<std::string> name;
  LogicalRect geometry;
  LogicalRect work_area;
  int scale_factor = 1;
};

namespace monitors {

// In the display's enumeration order.
std::vector<MonitorInfo> available();
// nullopt when the display names no primary monitor.
std::optional<MonitorInfo> primary();
// The monitor that holds most of the window; nullopt when the window is not on screen.
std::optional<MonitorInfo> current(Window& window);
// The monitor whose geometry in device pixels contains the point; nullopt outside every monitor.
std::optional<MonitorInfo> at_point(int x, int y);

}  // namespace monitors

}  // namespace veltrane
