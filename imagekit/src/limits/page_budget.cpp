// SPDX-License-Identifier: Apache-2.0
#include "limits/page_budget.h"

#include <algorithm>
#include <limits>

namespace imagekit::detail {
namespace {

// Measured on the tool: about 26 bytes for each row and 16 for each column
// of a page, rounded up.
constexpr std::int64_t kTableBytesPerLine = 32;
// Costs are added up to this, which no sum can overflow.
constexpr std::int64_t kMaxCost = std::int64_t{1} << 60;

}  // namespace

std::int64_t PageCost(std::int64_t width, std::int64_t height, int bitsPerPixel) {
  width = std::max<std::int64_t>(width, 0);
  height = std::max<std::int64_t>(height, 0);
  // Rows are padded to 4 bytes. Sizes come from 32-bit fields: the row
  // bytes and the tables cannot overflow, their product could.
  const std::int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
  const std::int64_t tables = kTableBytesPerLine * (width + height);
  if (height > 0 && rowBytes > (std::numeric_limits<std::int64_t>::max() - tables) / height) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return rowBytes * height + tables;
}

bool PageFitsBudget(std::int64_t width, std::int64_t height, int bitsPerPixel, std::string& error,
                    std::int64_t decoderBytes) {
  const std::int64_t pageCost = PageCost(width, height, bitsPerPixel);
  if (pageCost <= kMaxPageCost && decoderBytes <= kMaxPageCost - pageCost) return true;
  const std::int64_t cost = std::min(pageCost, kMaxCost) + std::min(decoderBytes, kMaxCost);
  constexpr std::int64_t kMiB = std::int64_t{1} << 20;
  error = "the page of " + std::to_string(width) + " x " + std::to_string(height) +
          " pixels would cost " + std::to_string((cost + kMiB - 1) / kMiB) +
          " MiB to decode and process, more than the limit of " +
          std::to_string(kMaxPageCost / kMiB) + " MiB for one page";
  return false;
}

}  // namespace imagekit::detail
