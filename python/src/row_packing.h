/* SPDX-License-Identifier: Apache-2.0 */
// Packing of one contiguous row of pixels (one byte each) eight at a time,
// and the reverse. These give the same bytes as the per-pixel loops of
// page_image.cpp (PackBottomUpPlain / UnpackBottomUpPlain), which the tests
// compare them with; they exist because a page is mostly contiguous rows.
#pragma once

#include <cstdint>

namespace ostrel::python {

// Row of `width` pixels to ceil(width / 8) bytes, leftmost pixel in bit 0x80.
// Bool pixels are ink when nonzero, grey pixels when below 128.
void PackBoolRow(const std::uint8_t* source, std::int64_t width, std::uint8_t* packed);
void PackGreyRow(const std::uint8_t* source, std::int64_t width, std::uint8_t* packed);

// Packed row to `width` bool bytes (1 ink, 0 paper).
void UnpackBoolRow(const std::uint8_t* packed, std::int64_t width, std::uint8_t* target);

// Packed row to `width` grey bytes: the source value where the ink did not
// change, 255 where ink was erased, 0 where ink was added.
void UnpackGreyRow(const std::uint8_t* packed, const std::uint8_t* source, std::int64_t width,
                   std::uint8_t* target);

}  // namespace ostrel::python
