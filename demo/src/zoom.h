/* SPDX-License-Identifier: Apache-2.0 */
// The scale at which a view shows its image, kept as an exact fraction so
// that image and view pixels map to each other without rounding drift: view
// pixel v shows the image pixels from floor(v / scale) up to, not
// including, floor((v + 1) / scale) (at least one).
#pragma once

#include <QSize>
#include <cstdint>
#include <vector>

namespace demo {

struct ZoomRatio {
  std::int64_t viewPixels = 1;   // numerator
  std::int64_t imagePixels = 1;  // denominator
  bool operator==(const ZoomRatio& other) const {
    return viewPixels * other.imagePixels == other.viewPixels * imagePixels;
  }
  bool operator<(const ZoomRatio& other) const {
    return viewPixels * other.imagePixels < other.viewPixels * imagePixels;
  }
  double Scale() const {
    return static_cast<double>(viewPixels) / static_cast<double>(imagePixels);
  }
  // The percentage, rounded to the nearest whole number.
  int Percent() const;
};

// How a view chooses its zoom.
enum class ZoomMode {
  kFixed,     // the ratio the user set (100 % at first)
  kFitPage,   // the whole page in the view
  kFitWidth,  // the page's width in the view, scrolled down
};

// The ratios that zoom in and out step through, from 1/16 to 8.
const std::vector<ZoomRatio>& ZoomSteps();
// The next step above `current`; the largest step when there is none.
ZoomRatio ZoomedIn(ZoomRatio current);
// The next step below `current`; the smallest step when there is none.
ZoomRatio ZoomedOut(ZoomRatio current);

// The first view pixel of image pixel `imagePixel` (floor).
std::int64_t ViewOffset(std::int64_t imagePixel, ZoomRatio zoom);
// The first image pixel that view pixel `viewPixel` shows (floor).
std::int64_t ImageOffset(std::int64_t viewPixel, ZoomRatio zoom);
// The view size of an image of `imageSize` (every image pixel counted,
// rounded up); at least 1 by 1 for a non-empty image.
QSize ScaledSize(QSize imageSize, ZoomRatio zoom);

// The zoom at which an image of `imageSize` fills `client` in the given
// fit mode. `barExtent` is the width of a vertical and the height of a
// horizontal scroll bar: fitting the width leaves room for the vertical
// bar when the page is taller than the client. Never below 1/64 of a view
// pixel per image pixel, nor above 64.
ZoomRatio FitZoom(ZoomMode mode, QSize imageSize, QSize client, QSize barExtent);

}  // namespace demo
