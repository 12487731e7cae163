#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/theme.h"
#include "shell/monitors.h"
#include "shell/window_placement.h"
#include "support/json.h"

namespace veltrane {

struct PhysicalPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct PhysicalExtent {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct MonitorRecord {
  std::optional<std::string> name;
  PhysicalExtent size;
  PhysicalPoint position;
  PhysicalPoint work_area_position;
  PhysicalExtent work_area_size;
  double scale_factor = 1;
};

PhysicalPoint physical_point(double x, double y, double scale);
PhysicalExtent physical_extent(double width, double height, double scale);
MonitorRecord monitor_record(const MonitorInfo& monitor);

// {x, y}
Json to_json(const PhysicalPoint& point);
// {width, height}
Json to_json(const PhysicalExtent& extent);
// {name, size, position, workArea: {position, size}, scaleFactor}
Json to_json(const MonitorRecord& monitor);
// A monitor record, or null.
Json to_json(const std::optional<MonitorInfo>& monitor);
// {x, y} with reals: the pointer is not snapped to device pixels.
Json real_point_json(const LogicalPoint& logical, double scale);
// {window_label, label}
Json webview_record_json(std::string_view window_label, std::string_view label);
// "light" or "dark"
std::string_view theme_value(Theme theme);

}  // namespace veltrane
