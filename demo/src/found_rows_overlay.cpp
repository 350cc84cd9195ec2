// SPDX-License-Identifier: Apache-2.0
#include "found_rows_overlay.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>

namespace demo {

namespace {

// The y of `line` at `x`, along its slope.
double LineYAt(const ostrel::LineInfo& line, double x) {
  if (line.rightX == line.leftX) return line.leftY;
  return line.leftY + (x - line.leftX) * (line.rightY - line.leftY) / (line.rightX - line.leftX);
}

QRectF RowBounds(const ostrel::BoxRowInfo& row) {
  const double top = std::min(LineYAt(row.topLine, row.leftX), LineYAt(row.topLine, row.rightX));
  const double bottom =
      std::max(LineYAt(row.bottomLine, row.leftX), LineYAt(row.bottomLine, row.rightX));
  return QRectF(QPointF(row.leftX, top), QPointF(row.rightX + 1, bottom + 1));
}

void DrawErased(QPainter& painter, const std::vector<ErasedRun>& erased, const QRect& area) {
  // The runs are ordered by row: start at the first row in sight.
  auto run = std::lower_bound(erased.begin(), erased.end(), area.top(),
                              [](const ErasedRun& r, int y) { return r.y < y; });
  for (; run != erased.end() && run->y <= area.bottom(); ++run) {
    if (run->right < area.left() || run->left > area.right()) continue;
    painter.fillRect(QRectF(run->left, run->y, run->right - run->left + 1, 1), kErasedPixelColour);
  }
}

void DrawRow(QPainter& painter, const ostrel::BoxRowInfo& row) {
  QPen pen(kFoundRowColour, 2);
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // From the row's left end to its right end along its two lines (a line
  // may run on beyond the row).
  const double left = row.leftX;
  const double right = row.rightX + 1;
  const QPointF topLeft(left, LineYAt(row.topLine, left));
  const QPointF topRight(right, LineYAt(row.topLine, right));
  const QPointF bottomRight(right, LineYAt(row.bottomLine, right) + 1);
  const QPointF bottomLeft(left, LineYAt(row.bottomLine, left) + 1);
  painter.drawPolygon(QPolygonF({topLeft, topRight, bottomRight, bottomLeft}));
  // The walls: each found run of strokes between the two lines.
  QPen wallPen(kFoundRowColour, 1);
  wallPen.setCosmetic(true);
  painter.setPen(wallPen);
  for (const auto* walls : {&row.upTicks, &row.downTicks}) {
    for (const ostrel::TickRunInfo& wall : *walls) {
      const double middle = (wall.firstX + wall.lastX + 1) / 2.0;
      painter.drawLine(QPointF(middle, LineYAt(row.topLine, middle)),
                       QPointF(middle, LineYAt(row.bottomLine, middle) + 1));
    }
  }
}

void DrawCells(QPainter& painter, const ostrel::BoxRowInfo& row) {
  for (const ostrel::CellInfo& cell : row.cells) {
    QPen pen(kFoundCellColour, 1, cell.inferred ? Qt::DashLine : Qt::SolidLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    QPolygonF outline;
    for (const ostrel::PagePoint& corner : cell.corners) outline << QPointF(corner.x, corner.y);
    // Corners are pixels, included: the outline runs around them.
    outline[1] += QPointF(1, 0);
    outline[2] += QPointF(1, 1);
    outline[3] += QPointF(0, 1);
    painter.drawPolygon(outline);
  }
}

}  // namespace

void DrawFindings(QPainter& painter, const RemovalFindings& findings, const QRect& imageArea) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  DrawErased(painter, findings.erased, imageArea);
  for (const ostrel::BoxRowInfo& row : findings.rows) {
    if (!RowBounds(row).adjusted(-2, -2, 2, 2).intersects(QRectF(imageArea))) continue;
    DrawCells(painter, row);
    DrawRow(painter, row);
  }
  painter.restore();
}

}  // namespace demo
