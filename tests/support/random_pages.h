/* SPDX-License-Identifier: Apache-2.0 */
// The random draws of the fast-against-plain tests, from one generator so
// that a seed always gives the same pages: integers, and ink drawn anywhere
// in a page's bytes, as bars or as specks.
#pragma once

#include <cstdint>
#include <random>

#include "ostrel/ostrel.hpp"
#include "support/drawing.h"

namespace ostrel::testing {

// An integer in [0, n).
inline std::int32_t Below(std::mt19937& random, std::int32_t n) {
  return static_cast<std::int32_t>(random() % n);
}

// Draws integers in [lo, hi] evenly: `uniform(lo, hi)`.
inline auto UniformFrom(std::mt19937& random) {
  return [&random](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(random);
  };
}

// Sets pixel x of row r wherever it lies in the rows' bytes, padding columns
// too; nothing outside them.
inline void SetInkAnywhere(MonoImage& image, std::int32_t x, std::int32_t r) {
  if (x < 0 || x >= 8 * image.stride || r < 0 || r >= image.height) return;
  image.bits[static_cast<std::size_t>(r) * image.stride + (x >> 3)] |=
      static_cast<std::uint8_t>(0x80 >> (x & 7));
}

// `count` line-like bars, each from a random pixel, up to the page's width
// long and up to `rows` rows high.
inline void DrawRandomBars(std::mt19937& random, MonoImage& image, int count, std::int32_t rows) {
  for (int bar = 0; bar < count; ++bar) {
    const std::int32_t y = Below(random, image.height);
    const std::int32_t x = Below(random, image.width);
    FillRect(image, x, y, x + Below(random, image.width), y + Below(random, rows), true);
  }
}

// A speck of ink for every thirty pixels of the page.
inline void DrawRandomSpecks(std::mt19937& random, MonoImage& image) {
  for (int speck = 0; speck < image.width * image.height / 30; ++speck) {
    image.SetInk(Below(random, image.width), Below(random, image.height), true);
  }
}

}  // namespace ostrel::testing
