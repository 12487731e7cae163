/*
 * Converts logical geometry to device pixels and shapes the JSON records the commands answer with.
 * Monitor data goes through monitor_record first, then to_json; the pointer skips the integer
 * types and stays real.
 */
#include "commands/window/window_records.h"

#include "commands/window/pixel_conversion.h"

namespace veltrane {

// Each coordinate is rounded by itself: 3, 5 at scale 1.25 is 3.75, 6.25 and becomes 4, 6.
PhysicalPoint physical_point(double x, double y, double scale) {
  return {physical_position(x, scale), physical_position(y, scale)};
}

PhysicalExtent physical_extent(double width, double height, double scale) {
  return {physical_size(width, scale), physical_size(height, scale)};
}

MonitorRecord monitor_record(const MonitorInfo& monitor) {
  double scale = monitor.scale_factor;
  // The values are positional and must follow the field order of MonitorRecord, where size
  // precedes position but the work area has its position first.
  return MonitorRecord{
      monitor.name,
      physical_extent(monitor.geometry.width, monitor.geometry.height, scale),
      physical_point(monitor.geometry.x, monitor.geometry.y, scale),
      physical_point(monitor.work_area.x, monitor.work_area.y, scale),
      physical_extent(monitor.work_area.width, monitor.work_area.height, scale),
      scale,
  };
}

Json to_json(const PhysicalPoint& point) {
  Json json = Json::object();
  json["x"] = point.x;
  json["y"] = point.y;
  return json;
}

Json to_json(const PhysicalExtent& extent) {
  Json json = Json::object();
  json["width"] = extent.width;
  json["height"] = extent.height;
  return json;
}

Json to_json(const MonitorRecord& monitor) {
  Json work_area = Json::object();
  work_area["position"] = to_json(monitor.work_area_position);
  work_area["size"] = to_json(monitor.work_area_size);
  Json json = Json::object();
  // A monitor without a name keeps the key, with null as its value.
  json["name"] = monitor.name ? Json(*monitor.name) : Json(nullptr);
  json["size"] = to_json(monitor.size);
  json["position"] = to_json(monitor.position);
  json["workArea"] = std::move(work_area);
  json["scaleFactor"] = monitor.scale_factor;
  return json;
}

Json to_json(const std::optional<MonitorInfo>& monitor) {
  // The conversion to MonitorRecord selects the overload above.
  return monitor ? to_json(monitor_record(*monitor)) : Json(nullptr);
}

Json real_point_json(const LogicalPoint& logical, double scale) {
  Json json = Json::object();
  json["x"] = logical.x * scale;
  json["y"] = logical.y * scale;
  return json;
}

Json webview_record_json(std::string_view window_label, std::string_view label) {
  Json json = Json::object();
  json["window_label"] = window_label;
  json["label"] = label;
  return json;
}

std::string_view theme_value(Theme theme) {
  // Any value other than Dark reads as "light".
  return theme == Theme::Dark ? "dark" : "light";
}

}  // namespace veltrane
