/* SPDX-License-Identifier: Apache-2.0 */
// A synthetic 300-dpi A4 form page for the benchmarks: rows of character
// boxes with a slight skew, handwriting-like strokes crossing the lines, a
// free-standing rule and a shaded band. Deterministic: the same page every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ostrel/ostrel.hpp"

namespace ostrel::bench {

inline constexpr std::int32_t kA4Width = 2480;
inline constexpr std::int32_t kA4Height = 3508;

class PageDrawer {
 public:
  explicit PageDrawer(MonoImage& page) : page_(page) {}

  void Ink(std::int32_t x, std::int32_t y) {
    if (x >= 0 && y >= 0 && x < page_.width && y < page_.height) page_.SetInk(x, y, true);
  }
  void Rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    for (std::int32_t y = y0; y <= y1; ++y) {
      for (std::int32_t x = x0; x <= x1; ++x) Ink(x, y);
    }
  }
  // A round pen of the given radius dragged from (xa, ya) to (xb, yb).
  void Stroke(double xa, double ya, double xb, double yb, std::int32_t radius) {
    const double length = std::max(std::fabs(xb - xa), std::fabs(yb - ya));
    const auto steps = static_cast<std::int32_t>(length * 2) + 1;
    for (std::int32_t i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const auto cx = static_cast<std::int32_t>(std::lround(xa + (xb - xa) * t));
      const auto cy = static_cast<std::int32_t>(std::lround(ya + (yb - ya) * t));
      for (std::int32_t dy = -radius; dy <= radius; ++dy) {
        for (std::int32_t dx = -radius; dx <= radius; ++dx) {
          if (dx * dx + dy * dy <= radius * radius + radius) Ink(cx + dx, cy + dy);
        }
      }
    }
  }

 private:
  MonoImage& page_;
};

// Twenty rows of twenty boxes, each row with its own thickness and skew.
inline MonoImage MakeFormPage() {
  MonoImage page = MonoImage::Blank(kA4Width, kA4Height);
  PageDrawer draw(page);
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  for (std::int32_t row = 0; row < 20; ++row) {
    const std::int32_t x = 160;
    const std::int32_t y = 140 + row * 160;
    const std::int32_t boxWidth = 100;
    const std::int32_t boxHeight = 110;
    const std::int32_t thickness = 3 + row % 3;
    const double slope = (static_cast<double>(row % 5) - 2.0) * 0.0015;
    const std::int32_t right = x + 20 * boxWidth + 3;
    for (std::int32_t px = x; px < right; ++px) {
      const auto dy = static_cast<std::int32_t>(slope * (px - x));
      draw.Rect(px, y + dy, px, y + dy + thickness - 1);
      draw.Rect(px, y + boxHeight + dy, px, y + boxHeight + dy + thickness - 1);
    }
    for (std::int32_t wall = 0; wall <= 20; ++wall) {
      const std::int32_t wx = x + wall * boxWidth;
      const auto dy = static_cast<std::int32_t>(slope * (wx - x));
      draw.Rect(wx, y + dy, wx + 2, y + boxHeight + dy + thickness - 1);
    }
    for (std::int32_t box = 0; box < 20; ++box) {
      if (next(10) < 3) continue;  // some boxes stay empty
      const double left = x + box * boxWidth;
      const double top = y + slope * (left - x);
      const double cx = left + boxWidth / 2.0 + static_cast<double>(next(11)) - 5.0;
      const auto pen = static_cast<std::int32_t>(1 + next(2));
      switch (next(3)) {
        case 0:  // a slanted stroke through both lines
          draw.Stroke(cx + 22, top - 8, cx - 22, top + boxHeight + 10, pen);
          break;
        case 1: {  // a zero that bulges over the top line
          double px = cx + 26;
          double py = top + boxHeight * 0.4;
          for (std::int32_t k = 1; k <= 24; ++k) {
            const double a = 2 * 3.14159265358979 * k / 24;
            const double qx = cx + std::cos(a) * 26;
            const double qy = top + boxHeight * 0.4 + std::sin(a) * boxHeight * 0.52;
            draw.Stroke(px, py, qx, qy, pen);
            px = qx;
            py = qy;
          }
          break;
        }
        default:  // a seven with a steep flag and a tail through the bottom line
          draw.Stroke(cx - 20, top + boxHeight * 0.35, cx + 22, top + boxHeight * 0.15, pen);
          draw.Stroke(cx + 22, top + boxHeight * 0.15, cx - 12, top + boxHeight + 8, pen);
          break;
      }
    }
  }
  draw.Rect(160, kA4Height - 140, kA4Width - 160, kA4Height - 137);  // a free rule
  for (std::int32_t yy = kA4Height - 110; yy < kA4Height - 80; ++yy) {
    for (std::int32_t xx = 160; xx < kA4Width / 2; ++xx) {
      if ((xx + yy) % 2 == 0) draw.Ink(xx, yy);  // a shaded band
    }
  }
  return page;
}

}  // namespace ostrel::bench
