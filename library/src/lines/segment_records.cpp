// SPDX-License-Identifier: Apache-2.0
// The arithmetic of a traced chain's record, in double precision and
// evaluated in this order: the thickness divides before it rounds, the density
// divides before it scales to percent, and reordering either moves the
// truncation for some chains.
#include "lines/segment_tracing.h"

namespace ostrel::engine {

namespace {
constexpr std::int32_t kFullDensity = 100;  // percent
}  // namespace

std::int32_t LongChainThickness(std::int64_t thicknessSum, std::int32_t measurements) {
  return static_cast<std::int32_t>(static_cast<double>(thicknessSum) / measurements + 0.5);
}

std::int32_t ChainDensity(std::int64_t inkSum, std::int32_t columns, std::int32_t thickness) {
  if (thickness == 0) return 0;
  const std::int64_t area = 8 * static_cast<std::int64_t>(columns) * thickness;  // pixels
  const auto density =
      static_cast<std::int32_t>(static_cast<double>(inkSum) / static_cast<double>(area) * 100.0);
  return density > kFullDensity ? kFullDensity : density;
}

}  // namespace ostrel::engine
