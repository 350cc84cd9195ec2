/* SPDX-License-Identifier: Apache-2.0 */
// The images of single boxes: a box's pixels cut from a cleaned page, and
// the same centred and scaled into a square, as digit recognizers take them.
#pragma once

#include <cstdint>

#include "imagekit/imagekit.h"
#include "ostrel/ostrel.hpp"

namespace ostrel::cli {

// A white 1-bit image (palette white, black: a set bit is ink).
imagekit::Image BlankMonoImage(std::int32_t width, std::int32_t height);
bool MonoInk(const imagekit::Image& mono, std::int32_t x, std::int32_t y);
void SetMonoInk(imagekit::Image& mono, std::int32_t x, std::int32_t y);

// The pixels of the cell's bounding rectangle (page coordinates) of a 1-bit
// page whose set bits are ink; the parts beyond the page stay white.
imagekit::Image CropCell(const imagekit::Image& page, const CellInfo& cell);

std::int64_t CountMonoInk(const imagekit::Image& mono);

// A box holds nothing when its ink is under 1 % of its area: specks and the
// last pixels of erased lines.
bool IsEmptyCell(std::int64_t ink, const imagekit::Image& crop);

// The ink of `crop` scaled, keeping its proportions, until its longer side
// fills size - 2 * (size / 7) pixels (20 of 28), and centred in a white
// square of `size` pixels. A pixel of the square is ink when at least a
// quarter of the crop's area under it is. A crop without ink gives a white
// square.
imagekit::Image SquareCell(const imagekit::Image& crop, std::int32_t size);

}  // namespace ostrel::cli
