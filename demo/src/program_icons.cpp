// SPDX-License-Identifier: Apache-2.0
#include "program_icons.h"

#include <QPainter>
#include <QPixmap>
#include <functional>

#include "command_ids.h"

namespace demo {

namespace {

// Every toolbar icon is this many pixels square, so each shape drawn below keeps its coordinates
// within 0..15.
constexpr int kButtonSize = 16;

// Paints `draw` onto a transparent square pixmap with a 1-pixel black pen already set, and ends
// the painter before wrapping the pixmap in the icon, so the painting is finished first.
QIcon Drawn(int size, const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::black, 1));
  draw(painter);
  painter.end();
  return QIcon(pixmap);
}

// Draws a white page from (x, y) to (x + 8, y + 10) with three text lines; the white brush stays
// set on the painter after it returns.
void Sheet(QPainter& p, int x, int y) {
  p.setBrush(Qt::white);
  p.drawRect(x, y, 8, 10);
  p.drawLine(x + 2, y + 3, x + 6, y + 3);
  p.drawLine(x + 2, y + 5, x + 6, y + 5);
  p.drawLine(x + 2, y + 7, x + 6, y + 7);
}

// A magnifying glass, its lens at the top left.
void Magnifier(QPainter& p) {
  // The lens covers 1..10 on both axes, so the callers' lines through 5 cross inside it; the pen
  // goes back to 1 pixel so those lines are thin.
  p.setBrush(Qt::white);
  p.drawEllipse(1, 1, 9, 9);
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(9, 9, 14, 14);
  p.setPen(QPen(Qt::black, 1));
}

// A page with arrows to its edges: across only, or across and down.
void FittedPage(QPainter& p, bool down) {
  p.setBrush(Qt::white);
  p.drawRect(3, 1, 9, 13);
  p.drawLine(4, 7, 11, 7);
  p.drawLine(4, 7, 6, 5);
  p.drawLine(4, 7, 6, 9);
  p.drawLine(11, 7, 9, 5);
  p.drawLine(11, 7, 9, 9);
  // With `down` true, a second double arrow runs from y 2 to y 13 down the page's middle.
  if (down) {
    p.drawLine(7, 2, 7, 13);
    p.drawLine(7, 2, 5, 4);
    p.drawLine(7, 2, 9, 4);
    p.drawLine(7, 13, 5, 11);
    p.drawLine(7, 13, 9, 11);
  }
}

}  // namespace

QIcon ProgramIcon() {
  // A row of three character boxes with a written stroke through the middle one.
  return Drawn(32, [](QPainter& p) {
    // Unlike the toolbar icons, the program icon is filled white, so it has no transparent
    // corners.
    p.fillRect(0, 0, 32, 32, Qt::white);
    p.setPen(QPen(Qt::black, 2));
    // The frame spans x 2..30, and the two walls at 11 and 21 split it into three boxes.
    p.drawRect(2, 9, 28, 14);
    p.drawLine(11, 9, 11, 23);
    p.drawLine(21, 9, 21, 23);
    p.setPen(QPen(QColor(0, 0, 160), 2));
    p.drawLine(14, 26, 18, 6);
  });
}

QIcon ToolbarIcon(int commandId) {
  // Besides the commands the header names, the zoom, actual size, Remove Boxes and fit commands
  // get icons too; any other id falls to the null icon at the end, and each call draws a new
  // pixmap.
  switch (commandId) {
    case kFileOpen:
      return Drawn(kButtonSize, [](QPainter& p) {
        p.setBrush(QColor(230, 200, 80));
        p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(6, 4), QPoint(7, 6), QPoint(14, 6),
                                QPoint(14, 13), QPoint(1, 13)}));
      });
    case kFileSave:
      return Drawn(kButtonSize, [](QPainter& p) {
        p.setBrush(QColor(60, 60, 140));
        p.drawRect(1, 1, 13, 13);
        p.fillRect(4, 2, 7, 5, Qt::white);
        p.fillRect(5, 10, 5, 4, Qt::lightGray);
      });
    case kEditCut:
      return Drawn(kButtonSize, [](QPainter& p) {
        p.drawLine(5, 1, 10, 10);
        p.drawLine(10, 1, 5, 10);
        p.drawEllipse(2, 10, 4, 4);
        p.drawEllipse(9, 10, 4, 4);
      });
    case kEditCopy:
      return Drawn(kButtonSize, [](QPainter& p) {
        // The second sheet is drawn later and overlaps the first, and its white fill hides the
        // part beneath.
        Sheet(p, 1, 1);
        Sheet(p, 6, 5);
      });
    case kEditPaste:
      return Drawn(kButtonSize, [](QPainter& p) {
        p.setBrush(QColor(170, 120, 60));
        p.drawRect(1, 2, 10, 12);
        Sheet(p, 6, 5);
      });
    case kFilePrint:
      return Drawn(kButtonSize, [](QPainter& p) {
        // The sheet sticks up from the printer body, which is drawn after it with a grey brush so
        // that it covers the sheet's lower part.
        Sheet(p, 4, 0);
        p.setBrush(Qt::lightGray);
        p.drawRect(1, 7, 14, 6);
      });
    case kAppAbout:
      return Drawn(kButtonSize, [](QPainter& p) {
        p.setBrush(QColor(255, 255, 200));
        p.drawEllipse(1, 1, 13, 13);
        p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, "?");
      });
    case kViewZoomIn:
      return Drawn(kButtonSize, [](QPainter& p) {
        Magnifier(p);
        p.drawLine(3, 5, 8, 5);
        p.drawLine(5, 3, 5, 8);
      });
    case kViewZoomOut:
      return Drawn(kButtonSize, [](QPainter& p) {
        Magnifier(p);
        p.drawLine(3, 5, 8, 5);
      });
    case kViewActualSize:
      return Drawn(kButtonSize, [](QPainter& p) {
        // The painter's font is shrunk to 9 pixels so that "1:1" fits across 16 pixels.
        QFont font = p.font();
        font.setPixelSize(9);
        p.setFont(font);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "1:1");
      });
    case kRemoveBoxes:
      // A row of three boxes whose right half is erased, a stroke left in it.
      return Drawn(kButtonSize, [](QPainter& p) {
        // Solid lines at x 0, 4 and 8 make the intact half; red dots continue its top and bottom
        // edges to x 15, and a 2-pixel blue stroke crosses the erased half.
        p.setPen(Qt::black);
        p.drawLine(0, 4, 8, 4);
        p.drawLine(0, 11, 8, 11);
        for (int x : {0, 4, 8}) p.drawLine(x, 4, x, 11);
        QPen dotted(QColor(200, 0, 0), 1, Qt::DotLine);
        p.setPen(dotted);
        p.drawLine(9, 4, 15, 4);
        p.drawLine(9, 11, 15, 11);
        p.setPen(QPen(QColor(30, 30, 160), 2));
        p.drawLine(11, 2, 13, 13);
      });
    case kViewFitPage:
      return Drawn(kButtonSize, [](QPainter& p) { FittedPage(p, true); });
    case kViewFitWidth:
      return Drawn(kButtonSize, [](QPainter& p) { FittedPage(p, false); });
    default:
      return {};
  }
}

}  // namespace demo
