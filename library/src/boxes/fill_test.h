/* SPDX-License-Identifier: Apache-2.0 */
// The fill test's verdict on one paired row: more than `rowShare` of its
// boxes (40 percent unless the caller says otherwise) hold more than 40
// percent ink.
#pragma once

#include "engine/bit_plane.h"
#include "engine/records.h"

namespace ostrel::engine {

// A box is filled above this share of ink; by default a row is filled above
// this share of filled boxes.
inline constexpr double kFilledShare = 0.4;

// True when the row is to be dropped. Box i lies between downTicks[i] and
// downTicks[i + 1]: from the left wall's last column to the column before the
// right wall, in the rows from the bottom line's left end up to `height` rows
// (never row 0). A row with fewer than two runs, or without a bottom line, is
// never filled. Stops counting boxes once the boxes seen so far settle the
// verdict, and counts each box only until its own verdict is settled.
bool IsRowFilled(const BitPlane& workImage, const BoxRow& row, double rowShare = kFilledShare);

// The same verdict from the full ink count of every box, pixel by pixel: the
// reference for IsRowFilled.
bool IsRowFilledPlain(const BitPlane& workImage, const BoxRow& row, double rowShare = kFilledShare);

}  // namespace ostrel::engine
