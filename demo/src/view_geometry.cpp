#include "view_geometry.h"

#include <algorithm>
#include <cstdint>

namespace demo {

namespace {

constexpr int kPrintOrigin = 100;  // printer pixels from the page's printable corner

int KeptAxis(int oldPosition, int oldTotal, int image, int client) {
  if (image <= client) return 0;
  return static_cast<int>(static_cast<std::int64_t>(image) * oldPosition / oldTotal);
}

int ScaledToPrinter(int pixels, int imageDpi, int printerDpi) {
  const auto dpi = static_cast<std::uint64_t>(imageDpi > 0 ? imageDpi : kDefaultImageDpi);
  const std::uint64_t scaled = static_cast<std::uint64_t>(std::max(pixels, 0)) *
                               static_cast<std::uint64_t>(std::max(printerDpi, 0)) / dpi;
  return static_cast<int>(std::min<std::uint64_t>(scaled, INT32_MAX));
}

}  // namespace

QPoint KeptScrollPosition(QPoint oldPosition, QSize oldTotal, QSize imageSize, QSize clientSize) {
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
  const int availableHeight = input.areaSize.height() - input.childPosition.y() - kFrameFitMargin -
                              nonClientHeight - kClientEdgeAllowance;
  const int clientWidth = std::max(std::min(input.imageSize.width(), availableWidth), 0);
  const int clientHeight = std::max(std::min(input.imageSize.height(), availableHeight), 0);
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
                     int printerDpiY) {
  const int right = ScaledToPrinter(imageSize.width(), imageDpiX, printerDpiX);
  const int bottom = ScaledToPrinter(imageSize.height(), imageDpiY, printerDpiY);
  return QRect(QPoint(kPrintOrigin, kPrintOrigin), QPoint(right - 1, bottom - 1));
}

}  // namespace demo
