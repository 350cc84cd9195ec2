/* SPDX-License-Identifier: Apache-2.0 */
// The arithmetic of the image view: where the scroll position goes when a new
// image arrives, how large the child frame becomes, and the rectangle an
// image is printed into. Kept apart from the widgets so that the rules can be
// checked with plain numbers.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace demo {

// Scroll position on a new image of `imageSize`, keeping the old position's
// share of the old total size on each axis. An axis on which the image fits
// into `clientSize` goes back to 0. When either old total is 0 the old
// position is kept as it is. Integer arithmetic, truncating.
QPoint KeptScrollPosition(QPoint oldPosition, QSize oldTotal, QSize imageSize, QSize clientSize);

// What the child frame fitting needs to know, in pixels, in the coordinates
// of the MDI area's visible part, which plays the main frame's client area.
struct FrameFitInput {
  QSize imageSize;
  QSize areaSize;         // the MDI area's visible part
  QPoint childPosition;   // top-left corner of the child frame's window
  QSize childWindowSize;  // the child frame with its caption and borders
  QSize childClientSize;  // the area that holds the view
  // Width of a vertical and height of a horizontal scroll bar: where the
  // image does not fit one way, its bar's room is added the other way.
  QSize barExtent{0, 0};
};

// Margin kept free to the right of and below a fitted child frame.
inline constexpr int kFrameFitMargin = 12;
// Added to the fitted size for the sunken edge around the view (2 pixels per side).
inline constexpr int kClientEdgeAllowance = 4;

// The new window size of the child frame: the image plus the child's
// non-client size plus the client-edge allowance, but no larger than what
// fits into the area from the child's position, less the margin. Where the
// image is cut one way, the scroll bar it then needs is given room the
// other way, so that it does not hide part of the image and call for a
// second bar. The image part never goes below 0.
QSize FittedChildFrameSize(const FrameFitInput& input);

// Which scroll bars a view needs and the viewport that is left. `content`
// is the area inside the view's edge with no scroll bar shown; `barExtent`
// is the width of a vertical and the height of a horizontal bar. A bar is
// shown only when the total does not fit beside the other bar (if shown).
struct ScrollBarLayout {
  bool horizontal = false;
  bool vertical = false;
  QSize viewport;
};
ScrollBarLayout LayOutScrollBars(QSize total, QSize content, QSize barExtent);

// The resolution assumed for an image that does not carry one.
inline constexpr int kDefaultImageDpi = 96;

// The printed image's distance from the printable area's top-left corner,
// across and down, in printer pixels.
inline constexpr int kPrintOrigin = 100;

// The rectangle a printed image is stretched into, in printer pixels: its
// top-left corner at (100, 100), its size the image's size scaled from the
// image's resolution to the printer's (integer division). An image
// resolution of 0 counts as kDefaultImageDpi. When that does not fit into
// `printable` (the printable area's size; empty: no limit) from the corner
// on, the image is scaled down to fit, keeping its proportions.
QRect PrintRectangle(QSize imageSize, int imageDpiX, int imageDpiY, int printerDpiX,
                     int printerDpiY, QSize printable = QSize());

}  // namespace demo
