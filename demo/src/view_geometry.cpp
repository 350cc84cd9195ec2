// SPDX-License-Identifier: Apache-2.0
#include "view_geometry.h"

#include <algorithm>
#include <cstdint>

namespace demo {

namespace {

// An image that fits into the client needs no scrolling, so the axis goes to 0; otherwise the
// position keeps its share, in 64 bits against overflow. Example: 300 of 1200 on an image of 2000
// gives 500.
int KeptAxis(int oldPosition, int oldTotal, int image, int client) {
  if (image <= client) return 0;
  return static_cast<int>(static_cast<std::int64_t>(image) * oldPosition / oldTotal);
}

// A resolution of 0 or below counts as kDefaultImageDpi, negative lengths and printer resolutions
// count as 0, and the result is capped at INT32_MAX. Example: 960 pixels at 96 dpi on a 600 dpi
// printer give 6000.
int ScaledToPrinter(int pixels, int imageDpi, int printerDpi) {
  const auto dpi = static_cast<std::uint64_t>(imageDpi > 0 ? imageDpi : kDefaultImageDpi);
  const std::uint64_t scaled = static_cast<std::uint64_t>(std::max(pixels, 0)) *
                               static_cast<std::uint64_t>(std::max(printerDpi, 0)) / dpi;
  return static_cast<int>(std::min<std::uint64_t>(scaled, INT32_MAX));
}

}  // namespace

QPoint KeptScrollPosition(QPoint oldPosition, QSize oldTotal, QSize imageSize, QSize clientSize) {
  // KeptAxis divides by both totals, so a zero total on either axis keeps the whole position
  // unchanged.
  if (oldTotal.width() == 0 || oldTotal.height() == 0) return oldPosition;
  return {KeptAxis(oldPosition.x(), oldTotal.width(), imageSize.width(), clientSize.width()),
          KeptAxis(oldPosition.y(), oldTotal.height(), imageSize.height(), clientSize.height())};
}

QSize FittedChildFrameSize(const FrameFitInput& input) {
  const int nonClientWidth = input.childWindowSize.width() - input.childClientSize.width();
  const int nonClientHeight = input.childWindowSize.height() - input.childClientSize.height();
  // The frame's borders and caption count against the space too, so that a
  // fitted frame never reaches under the area's edge.
  const int availableWidth = input.areaSize.width() - input.childPosition.x() - kFrameFitMargin -
                             nonClientWidth - kClientEdgeAllowance;
  // Example: area 1000 x 800, child at (20, 10), window 520 x 440 and client 500 x 400 give a
  // non-client size of 20 x 40 and leave 944 across and 734 down.
  const int availableHeight = input.areaSize.height() - input.childPosition.y() - kFrameFitMargin -
                              nonClientHeight - kClientEdgeAllowance;
  const QSize image = input.imageSize;
  const QSize bars = input.barExtent;
  // A bar is needed where the image does not fit; each bar takes room that
  // may make the other needed too.
  bool horizontal = image.width() > availableWidth;
  bool vertical = image.height() > availableHeight;
  // Each re-test runs once, in this order; with 944 x 734 of room and 17-pixel bars, a 900 x 760
  // image gets the vertical bar only, as 900 + 17 = 917 still fits across.
  if (horizontal && !vertical) vertical = image.height() + bars.height() > availableHeight;
  if (vertical && !horizontal) horizontal = image.width() + bars.width() > availableWidth;
  const int wantedWidth = image.width() + (vertical ? bars.width() : 0);
  const int wantedHeight = image.height() + (horizontal ? bars.height() : 0);
  // A child placed past the area's edge leaves negative room, which gives a client part of 0.
  const int clientWidth = std::max(std::min(wantedWidth, availableWidth), 0);
  const int clientHeight = std::max(std::min(wantedHeight, availableHeight), 0);
  return {clientWidth + nonClientWidth + kClientEdgeAllowance,
          clientHeight + nonClientHeight + kClientEdgeAllowance};
}

ScrollBarLayout LayOutScrollBars(QSize total, QSize content, QSize barExtent) {
  ScrollBarLayout layout;
  layout.horizontal = total.width() > content.width();
  layout.vertical = total.height() > content.height();
  // One bar takes room from the other direction, which may then need its
  // bar as well.
  if (layout.horizontal && !layout.vertical) {
    // Example: total 800 x 600 in content 790 x 610 with 17-pixel bars: the horizontal bar leaves
    // 593 rows, so both bars show and the viewport is 773 x 593.
    layout.vertical = total.height() > content.height() - barExtent.height();
  }
  if (layout.vertical && !layout.horizontal) {
    layout.horizontal = total.width() > content.width() - barExtent.width();
  }
  layout.viewport = QSize(content.width() - (layout.vertical ? barExtent.width() : 0),
                          content.height() - (layout.horizontal ? barExtent.height() : 0))
                        .expandedTo(QSize(0, 0));
  return layout;
}

QRect PrintRectangle(QSize imageSize, int imageDpiX, int imageDpiY, int printerDpiX,
                     int printerDpiY, QSize printable) {
  // Kept in 64 bits so that the cross products below cannot overflow.
  std::int64_t width = ScaledToPrinter(imageSize.width(), imageDpiX, printerDpiX);
  std::int64_t height = ScaledToPrinter(imageSize.height(), imageDpiY, printerDpiY);
  if (width <= 0 || height <= 0) return {};
  if (!printable.isEmpty()) {
    const std::int64_t roomX = std::max(printable.width() - kPrintOrigin, 1);
    const std::int64_t roomY = std::max(printable.height() - kPrintOrigin, 1);
    if (width > roomX || height > roomY) {
      // The smaller of the two shares, compared as fractions so that no
      // rounding picks the wrong one.
      if (roomX * height <= roomY * width) {
        // Example: 6000 x 4000 in room 4800 x 4000 takes this branch and gives 4800 x 3200; the
        // minimum of 1 keeps a very thin image from vanishing.
        height = std::max<std::int64_t>(height * roomX / width, 1);
        width = roomX;
      } else {
        width = std::max<std::int64_t>(width * roomY / height, 1);
        height = roomY;
      }
    }
  }
  return QRect(kPrintOrigin, kPrintOrigin, static_cast<int>(width), static_cast<int>(height));
}

}  // namespace demo
