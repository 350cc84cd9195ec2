// SPDX-License-Identifier: Apache-2.0
// The checks the drawn enhanced-mode cases share: the ink in a rectangle of
// a page, and that a removal kept every pixel of the kept rectangles, took
// nearly all of the erased ones, and erased nothing outside its rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ostrel/ostrel.hpp"
#include "support/row_extent.h"

namespace ostrel::testing {

struct Rect {
  std::int32_t x0, y0, x1, y1;
};

inline std::int64_t InkIn(const MonoImage& image, const Rect& r) {
  std::int64_t ink = 0;
  for (std::int32_t y = r.y0; y <= r.y1; ++y) {
    for (std::int32_t x = r.x0; x <= r.x1; ++x) ink += image.Ink(x, y) ? 1 : 0;
  }
  return ink;
}

// `kept` rectangles lose no pixel; `erased` ones keep at most 3 % of their
// ink; every erased pixel lies within a reported row.
inline void ExpectKeptErasedAndInsideRows(const MonoImage& page, const RemovalOutcome& outcome,
                                          const std::vector<Rect>& kept,
                                          const std::vector<Rect>& erased) {
  for (const Rect& r : kept) {
    EXPECT_EQ(InkIn(outcome.image, r), InkIn(page, r))
        << "kept " << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
  }
  for (const Rect& r : erased) {
    EXPECT_LE(InkIn(outcome.image, r) * 100, InkIn(page, r) * 3)
        << "erased " << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1 << ": "
        << InkIn(outcome.image, r) << " of " << InkIn(page, r) << " left";
  }
  EXPECT_EQ(ErasedOutsideRows(page, outcome.image, outcome.report).pixels, 0);
}

}  // namespace ostrel::testing
