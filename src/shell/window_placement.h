#pragma once

#include <cstdint>
#include <optional>

namespace veltrane {

struct LogicalRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct SizeLimits {
  std::optional<double> min_width, min_height, max_width, max_height;
};

struct LogicalPoint {
  double x = 0;
  double y = 0;
};

// Centres a window of logical `size` in the monitor's logical `work_area`: the arithmetic runs
// on physical pixels with integer halving, and the result is logical again.
LogicalPoint centred_position(double width, double height, const SizeLimits& limits, const LogicalRect& work_area,
                              int scale_factor);

}  // namespace veltrane
