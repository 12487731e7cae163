#include "settings/default_icon.h"

#include <array>

namespace veltrane {

namespace {

// The icon is drawn by code so that it can be changed and rendered at any size: a blue shield
// with a white check mark, edges anti-aliased from their distance to the pixel centre. All of it
// is constexpr, so the 32-pixel version is computed by the compiler.

struct Point {
  double x;
  double y;
};

constexpr double square_root(double value) {
  if (value <= 0) return 0;
  double root = value > 1 ? value : 1;
  for (int i = 0; i < 64; ++i) {
    double next = 0.5 * (root + value / root);
    if (next >= root) break;
    root = next;
  }
  return root;
}

constexpr double clamp01(double value) {
  return value < 0 ? 0 : (value > 1 ? 1 : value);
}

// The shield's outline in unit coordinates (y down), clockwise; it is convex.
constexpr std::array<Point, 14> kShield{{
    {0.50, 0.06},
    {0.86, 0.14},
    {0.86, 0.45},
    {0.84, 0.57},
    {0.79, 0.68},
    {0.71, 0.78},
    {0.61, 0.87},
    {0.50, 0.94},
    {0.39, 0.87},
    {0.29, 0.78},
    {0.21, 0.68},
    {0.16, 0.57},
    {0.14, 0.45},
    {0.14, 0.14},
}};

// Each outline edge as a line a*x + b*y + c = 0 with (a, b) the unit outward normal.
struct Edge {
  double a;
  double b;
  double c;
};

constexpr std::array<Edge, kShield.size()> shield_edges() {
  std::array<Edge, kShield.size()> edges{};
  for (std::size_t i = 0; i < kShield.size(); ++i) {
    Point from = kShield[i];
    Point to = kShield[(i + 1) % kShield.size()];
    double dx = to.x - from.x;
    double dy = to.y - from.y;
    double length = square_root(dx * dx + dy * dy);
    double a = dy / length;
    double b = -dx / length;
    edges[i] = {a, b, -(a * from.x + b * from.y)};
  }
  return edges;
}

constexpr std::array<Edge, kShield.size()> kShieldEdges = shield_edges();

// Signed distance to the outline: negative inside (exact inside, close enough outside).
constexpr double shield_distance(Point p) {
  double distance = -1;
  for (const Edge& edge : kShieldEdges) {
    double d = edge.a * p.x + edge.b * p.y + edge.c;
    if (d > distance) distance = d;
  }
  return distance;
}

constexpr std::array<Point, 3> kCheck{{{0.31, 0.50}, {0.45, 0.64}, {0.70, 0.36}}};
constexpr double kCheckHalfWidth = 0.06;

constexpr double squared_distance_to_segment(Point p, Point from, Point to) {
  double dx = to.x - from.x;
  double dy = to.y - from.y;
  double t = clamp01(((p.x - from.x) * dx + (p.y - from.y) * dy) / (dx * dx + dy * dy));
  double ex = p.x - (from.x + t * dx);
  double ey = p.y - (from.y + t * dy);
  return ex * ex + ey * ey;
}

// Coverage of the check mark's round-capped stroke at `p`, for pixels `pixel` units wide.
constexpr double check_coverage(Point p, double pixel) {
  double squared = squared_distance_to_segment(p, kCheck[0], kCheck[1]);
  double other = squared_distance_to_segment(p, kCheck[1], kCheck[2]);
  if (other < squared) squared = other;
  double reach = kCheckHalfWidth + pixel;
  if (squared > reach * reach) return 0;  // far away: skip the square root
  return clamp01(0.5 - (square_root(squared) - kCheckHalfWidth) / pixel);
}

constexpr std::uint8_t channel(double value) {
  return static_cast<std::uint8_t>(clamp01(value) * 255 + 0.5);
}

// Writes the RGBA pixel at column `x`, row `y` of a `size`-pixel icon to `out`.
template <typename Out>
constexpr void render_pixel(std::uint32_t x, std::uint32_t y, std::uint32_t size, Out out) {
  double pixel = 1.0 / size;
  Point p{(x + 0.5) * pixel, (y + 0.5) * pixel};
  double alpha = clamp01(0.5 - shield_distance(p) / pixel);
  if (alpha == 0) {
    for (int i = 0; i < 4; ++i) out[i] = 0;
    return;
  }
  // Light blue at the top to deep blue at the point, the check mark in white over it.
  double shade = clamp01((p.y - 0.06) / 0.88);
  double red = 0.23 + (0.12 - 0.23) * shade;
  double green = 0.55 + (0.25 - 0.55) * shade;
  double blue = 0.96 + (0.69 - 0.96) * shade;
  double check = check_coverage(p, pixel);
  out[0] = channel(red + (1 - red) * check);
  out[1] = channel(green + (1 - green) * check);
  out[2] = channel(blue + (1 - blue) * check);
  out[3] = channel(alpha);
}

constexpr std::array<std::uint8_t, kDefaultIconBytes> render_32() {
  std::array<std::uint8_t, kDefaultIconBytes> pixels{};
  for (std::uint32_t y = 0; y < kDefaultIconHeight; ++y) {
    for (std::uint32_t x = 0; x < kDefaultIconWidth; ++x)
      render_pixel(x, y, kDefaultIconWidth, pixels.begin() + (y * kDefaultIconWidth + x) * 4);
  }
  return pixels;
}

constexpr std::array<std::uint8_t, kDefaultIconBytes> kDefaultIcon = render_32();

}  // namespace

std::span<const std::uint8_t, kDefaultIconBytes> default_icon_rgba() {
  return kDefaultIcon;
}

Bytes render_default_icon(std::uint32_t size) {
  Bytes pixels(static_cast<std::size_t>(size) * size * 4);
  for (std::uint32_t y = 0; y < size; ++y) {
    for (std::uint32_t x = 0; x < size; ++x)
      render_pixel(x, y, size, pixels.begin() + (static_cast<std::size_t>(y) * size + x) * 4);
  }
  return pixels;
}

}  // namespace veltrane
