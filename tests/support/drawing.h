/* SPDX-License-Identifier: Apache-2.0 */
// Drawing helpers for test fixtures: small 1-bit images (ink = 1) built from
// rectangles and strokes, and conversions to the engine's planes and to
// packed DIBs in movable blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/bit_plane.h"
#include "ostrel/gmem.h"
#include "ostrel/ostrel.hpp"

namespace ostrel::testing {

// A white image of width x height pixels.
MonoImage BlankImage(std::int32_t width, std::int32_t height);

// Sets (or clears) every pixel of the rectangle [x0, x1] x [y0, y1], inclusive,
// clipped to the image.
void FillRect(MonoImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
              bool ink = true);

// Sets whole bytes: byte columns c0..c1 of rows r0..r1 become `value`.
void FillBytes(MonoImage& image, std::int32_t c0, std::int32_t r0, std::int32_t c1, std::int32_t r1,
               std::uint8_t value = 0xFF);

// A row of `boxes` character boxes: top line from (x, y) of `thickness` rows,
// bottom line `boxHeight` rows lower, walls of `wallWidth` columns every
// `boxWidth` pixels from x to x + boxes * boxWidth.
struct BoxRowSpec {
  std::int32_t x = 40, y = 40;
  std::int32_t boxes = 6, boxWidth = 40, boxHeight = 50;
  std::int32_t thickness = 3, wallWidth = 3;
};
void DrawBoxRow(MonoImage& image, const BoxRowSpec& spec);

// A WorkImage-shaped plane (width pixels, MonoImage stride) holding the image.
engine::BitPlane ToPlane(const MonoImage& image);
MonoImage FromPlane(const engine::BitPlane& plane);

// Packs the image into a 1-bit DIB block: palette white, black (ink as set
// bits) or black, white with the bits complemented when `inkIsZero`; rows in
// memory order as given, biHeight negative when `topDown`.
GMEM_HANDLE MakeDib(const MonoImage& image, bool inkIsZero = false, bool topDown = false);

// Reads a result DIB (palette white, black) back into an image.
MonoImage ReadDib(GMEM_HANDLE dib);

// Number of ink pixels.
std::int64_t InkCount(const MonoImage& image);

// Ink pixels in `after` that are not ink in `before` (must be the same size).
std::int64_t AddedInk(const MonoImage& before, const MonoImage& after);

// Renders the image as text rows of '#' and '.', for failure messages.
std::string Ascii(const MonoImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                  std::int32_t y1);

}  // namespace ostrel::testing
