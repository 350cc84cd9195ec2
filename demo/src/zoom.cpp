// SPDX-License-Identifier: Apache-2.0
#include "zoom.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace demo {

namespace {

constexpr std::int64_t kLimit = 64;  // fit zooms stay within 1/64 .. 64

ZoomRatio Clamped(ZoomRatio zoom) {
  if (zoom < ZoomRatio{1, kLimit}) return {1, kLimit};
  if (ZoomRatio{kLimit, 1} < zoom) return {kLimit, 1};
  return zoom;
}

}  // namespace

// std::lround rounds halves away from zero; 2/3 gives 66.67, so 67.
int ZoomRatio::Percent() const {
  return static_cast<int>(std::lround(Scale() * 100.0));
}

const std::vector<ZoomRatio>& ZoomSteps() {
  // Sorted ascending, which ZoomedIn and ZoomedOut rely on to find the neighbouring step by a
  // linear scan.
  static const std::vector<ZoomRatio> steps = {{1, 16}, {1, 12}, {1, 8}, {1, 6}, {1, 4},
                                               {1, 3},  {1, 2},  {2, 3}, {1, 1}, {3, 2},
                                               {2, 1},  {3, 1},  {4, 1}, {6, 1}, {8, 1}};
  return steps;
}

ZoomRatio ZoomedIn(ZoomRatio current) {
  for (const ZoomRatio& step : ZoomSteps()) {
    // A strict test: a current zoom equal to a step moves past it, and one between steps, such as
    // 7/10, goes to 1/1.
    if (current < step) return step;
  }
  return ZoomSteps().back();
}

ZoomRatio ZoomedOut(ZoomRatio current) {
  const auto& steps = ZoomSteps();
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if (*step < current) return *step;
  }
  return steps.front();
}

std::int64_t ViewOffset(std::int64_t imagePixel, ZoomRatio zoom) {
  const std::int64_t product = imagePixel * zoom.viewPixels;
  const std::int64_t quotient = product / zoom.imagePixels;
  // Integer division truncates toward zero, so a negative product with a remainder comes out one
  // too high; at zoom 2/3, pixel -1 gives -2 / 3 = 0, corrected to -1.
  return (product % zoom.imagePixels != 0 && product < 0) ? quotient - 1 : quotient;
}

std::int64_t ImageOffset(std::int64_t viewPixel, ZoomRatio zoom) {
  // The inverse ratio maps back; at 2/3, view pixel 5 gives image pixel 15 / 2 = 7.
  return ViewOffset(viewPixel, ZoomRatio{zoom.imagePixels, zoom.viewPixels});
}

QSize ScaledSize(QSize imageSize, ZoomRatio zoom) {
  const auto scaled = [&](int length) {
    if (length <= 0) return 0;
    const std::int64_t product = static_cast<std::int64_t>(length) * zoom.viewPixels;
    // Rounds up so that a partly covered view pixel still counts; 10 pixels at 2/3 give (20 + 2) /
    // 3 = 7.
    const std::int64_t rounded_up = (product + zoom.imagePixels - 1) / zoom.imagePixels;
    return static_cast<int>(std::clamp<std::int64_t>(rounded_up, 1, INT32_MAX / 2));
  };
  return {scaled(imageSize.width()), scaled(imageSize.height())};
}

ZoomRatio FitZoom(ZoomMode mode, QSize imageSize, QSize client, QSize barExtent) {
  if (mode == ZoomMode::kFixed || imageSize.isEmpty() || client.isEmpty()) return {1, 1};
  const ZoomRatio acrossFit{client.width(), imageSize.width()};
  const ZoomRatio downFit{client.height(), imageSize.height()};
  if (mode == ZoomMode::kFitPage) return Clamped(std::min(acrossFit, downFit));
  // Fit width: when the page is then taller than the client, the vertical
  // scroll bar takes its share of the width.
  if (ScaledSize(imageSize, acrossFit).height() <= client.height()) return Clamped(acrossFit);
  // Example: a 1000 x 2000 image in an 800 x 600 client would be 1600 tall at 800/1000, so with a
  // 17-pixel bar the zoom becomes 783/1000.
  return Clamped(ZoomRatio{std::max(client.width() - barExtent.width(), 1), imageSize.width()});
}

}  // namespace demo
