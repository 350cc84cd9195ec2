/* SPDX-License-Identifier: Apache-2.0 */
// What Remove Boxes found, drawn over its result's page: each row's outline
// and walls, each box of a row when the engine gives them, and the pixels
// the run erased. The colours read on black ink and on white paper alike.
#pragma once

#include <QColor>
#include <QRect>

#include "removal_run.h"

class QPainter;

namespace demo {

inline const QColor kFoundRowColour(0, 110, 255);   // blue: a row's outline and walls
inline const QColor kFoundCellColour(255, 140, 0);  // orange: a box of a row
inline const QColor kErasedPixelColour(230, 0, 0);  // red: a pixel the run erased

// Draws `findings` with `painter`, whose coordinates are image pixels.
// Only what lies in `imageArea` (image pixels) needs to be drawn.
void DrawFindings(QPainter& painter, const RemovalFindings& findings, const QRect& imageArea);

}  // namespace demo
