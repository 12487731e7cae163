/*
 * Checks the JSON text of the records sent to the page, including key order, the scaling from
 * logical to device pixels, and null for absent values.
 */
#include "commands/window/window_records.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

// The page sees key order, so these compare serialised text, not parsed values.
TEST(WindowRecords, KeysTravelInTheirWrittenOrder) {
  struct Case {
    Json value;
    const char* text;
  };
  // The last case scales 10.5 and 3 by 2. Its results stay floating-point, hence "21.0" where the
  // integer records print no fraction.
  const Case cases[] = {
      {to_json(PhysicalPoint{-4, 7}), R"({"x":-4,"y":7})"},
      {to_json(PhysicalExtent{1280, 850}), R"({"width":1280,"height":850})"},
      {webview_record_json("main", "view"), R"({"window_label":"main","label":"view"})"},
      {real_point_json(LogicalPoint{10.5, 3}, 2), R"({"x":21.0,"y":6.0})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.dump(), c.text);
}

TEST(WindowRecords, MonitorRecordIsInDevicePixels) {
  // Everything is doubled by the scale of 2: the work area starts at 24 and is 516 high, giving 48
  // and 1032. Size comes before position in the record itself but after it in workArea.
  MonitorInfo monitor{"DP-1", {960, 0, 960, 540}, {960, 24, 960, 516}, 2};
  EXPECT_EQ(
      to_json(std::optional<MonitorInfo>(monitor)).dump(),
      R"({"name":"DP-1","size":{"width":1920,"height":1080},"position":{"x":1920,"y":0},)"
      R"("workArea":{"position":{"x":1920,"y":48},"size":{"width":1920,"height":1032}},"scaleFactor":2.0})");
}

TEST(WindowRecords, MissingNamesAndMonitorsAreNull) {
  MonitorInfo unnamed{std::nullopt, {0, 0, 800, 600}, {0, 0, 800, 600}, 1};
  EXPECT_TRUE(to_json(monitor_record(unnamed))["name"].is_null());
  EXPECT_TRUE(to_json(std::optional<MonitorInfo>()).is_null());
}

}  // namespace
}  // namespace veltrane
