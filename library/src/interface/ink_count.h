/* SPDX-License-Identifier: Apache-2.0 */
// The ink of a whole image buffer, for the erased-pixel count of the C++
// API's report: a page is a megabyte, counted twice a run.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrel::interface {

// Set bits of the buffer, with the fastest of the counters below that the
// processor can run.
std::int64_t CountInk(const std::vector<std::uint8_t>& bytes);

// The counters: eight bytes to a step without and with the processor's
// population-count instruction, and 32 bytes to a step with AVX2. The last
// two give false, and no count, where the processor lacks the instructions.
std::int64_t CountInkPortably(const std::vector<std::uint8_t>& bytes);
bool CountInkByInstruction(const std::vector<std::uint8_t>& bytes, std::int64_t& ink);
bool CountInkByAvx2(const std::vector<std::uint8_t>& bytes, std::int64_t& ink);

}  // namespace ostrel::interface
