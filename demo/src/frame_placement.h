/* SPDX-License-Identifier: Apache-2.0 */
// Where child frames go in the MDI area: new windows and Window > Cascade
// step down and to the right from the top-left corner by one caption height,
// starting again at the corner before the steps use up a third of the area.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace demo {

// The top-left corner of the `index`-th window (0-based) of a cascade in an
// area of `area`, each step `step` pixels across and down.
QPoint CascadePosition(int index, QSize area, int step);

// The size a cascaded window at `position` keeps: its own, cut to what fits
// in the area from there (less the fitting margin), but never below
// `minimum`.
QSize CascadedSize(QSize current, QPoint position, QSize area, QSize minimum);

}  // namespace demo
