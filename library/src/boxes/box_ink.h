/* SPDX-License-Identifier: Apache-2.0 */
// Ink of a box region: the pixels between two walls over a band of rows, as
// the fill test counts them. Pixels outside the image count as white.
#pragma once

#include <cstdint>

#include "engine/bit_plane.h"

namespace ostrel::engine {

struct BoxInk {
  std::int64_t total = 0;  // pixels looked at
  std::int64_t ink = 0;    // of those, ink
};

// Columns x0 to x1 - 1, rows y0 down to y0 - rows + 1 (none when x1 <= x0 or
// rows <= 0). Counts a byte at a time through the PopCountTable.
BoxInk CountBoxInk(const BitPlane& workImage, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                   std::int32_t rows);

// The same count, one pixel at a time: the reference for CountBoxInk.
BoxInk CountBoxInkPlain(const BitPlane& workImage, std::int32_t x0, std::int32_t x1,
                        std::int32_t y0, std::int32_t rows);

// How IsInkShareAbove counts the words of a row: byte-lane sums work on
// every processor; the population-count instruction needs a processor that
// has it (checked at run time, never on other architectures).
enum class InkCountMethod { kByteLanes, kPopCountInstruction };

bool IsInkCountMethodSupported(InkCountMethod method);

// Whether more than `share` of the same region is ink: total > 0 and
// ink / total > share in double precision. Counts bands of rows and stops as
// soon as the ink seen so far, or the ink it could still reach, settles it.
// Uses the fastest supported method.
bool IsInkShareAbove(const BitPlane& workImage, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                     std::int32_t rows, double share);

// The same with the given method, which must be supported.
bool IsInkShareAbove(InkCountMethod method, const BitPlane& workImage, std::int32_t x0,
                     std::int32_t x1, std::int32_t y0, std::int32_t rows, double share);

}  // namespace ostrel::engine
