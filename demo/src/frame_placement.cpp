// SPDX-License-Identifier: Apache-2.0
#include "frame_placement.h"

#include <algorithm>

#include "view_geometry.h"

namespace demo {

namespace {

constexpr int kCascadeShareOfArea = 3;  // the steps use at most a third of the area

}  // namespace

QPoint CascadePosition(int index, QSize area, int step) {
  if (step <= 0) return {0, 0};
  const int room = std::min(area.width(), area.height()) / kCascadeShareOfArea;
  const int slotCount = std::max(room / step, 1);
  const int slot = std::max(index, 0) % slotCount;
  return {slot * step, slot * step};
}

QSize CascadedSize(QSize current, QPoint position, QSize area, QSize minimum) {
  const QSize room(area.width() - position.x() - kFrameFitMargin,
                   area.height() - position.y() - kFrameFitMargin);
  return current.boundedTo(room).expandedTo(minimum);
}

}  // namespace demo
