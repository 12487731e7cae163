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

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// The content size a window opens at in the monitor's logical `work_area`, when its frame (title
// bar, borders) adds `frame` around the content: each side keeps the asked size where the framed
// window fits, else takes the largest that fits, never below the window's minimum.
LogicalSize fitted_size(double width, double height, const SizeLimits& limits, const LogicalRect& work_area,
                        const LogicalSize& frame);

// Centres a window of logical `size` in the monitor's logical `work_area`: the arithmetic runs
// on physical pixels with integer halving, and the result is logical again.
LogicalPoint centred_position(double width, double height, const SizeLimits& limits, const LogicalRect& work_area,
                              int scale_factor);

}  // namespace veltrane
