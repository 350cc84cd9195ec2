/* SPDX-License-Identifier: Apache-2.0 */
// Internals of line tracing, for the tests that check the record arithmetic.
#pragma once

#include <cstdint>

namespace ostrel::engine {

// Line density in percent of a chain of `columns` map columns with ink sum
// `inkSum` and the given thickness, truncated and limited to 100. A
// thickness of 0 (possible only on a hand-made map) gives 0.
std::int32_t ChainDensity(std::int64_t inkSum, std::int32_t columns, std::int32_t thickness);

// Thickness of a long chain: the mean of `measurements` run heights,
// rounded half up.
std::int32_t LongChainThickness(std::int64_t thicknessSum, std::int32_t measurements);

}  // namespace ostrel::engine
