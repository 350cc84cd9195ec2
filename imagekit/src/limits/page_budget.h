/* SPDX-License-Identifier: Apache-2.0 */
// What one page may cost, judged from its declared size before any of it is
// decoded. The pixel limit alone lets through pages of absurd shape: a page
// one pixel wide and 2^28 rows tall holds few pixels but costs a padded row
// in memory and a row's worth of the engine's tables for each of its rows.
#pragma once

#include <cstdint>
#include <string>

namespace imagekit::detail {

// Largest cost of one page, in bytes.
inline constexpr std::int64_t kMaxPageCost = std::int64_t{1} << 30;

// The bytes a page of `width` x `height` pixels costs once decoded at
// `bitsPerPixel`: its padded rows, plus the engine's tables, which hold a few
// numbers for each row and each column.
std::int64_t PageCost(std::int64_t width, std::int64_t height, int bitsPerPixel);

// Whether such a page, with the `decoderBytes` that its decoder holds beside
// it while decoding, fits kMaxPageCost; sets `error` when not.
bool PageFitsBudget(std::int64_t width, std::int64_t height, int bitsPerPixel, std::string& error,
                    std::int64_t decoderBytes = 0);

}  // namespace imagekit::detail
