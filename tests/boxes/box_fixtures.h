/* SPDX-License-Identifier: Apache-2.0 */
// Hand-built SegmentLists and BoxRowLists for the box detection tests, so
// that they do not depend on line detection.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine_state.h"

namespace ostrel::engine {

// Tick runs compare field by field in the tests.
inline bool operator==(const TickRun& a, const TickRun& b) {
  return a.firstX == b.firstX && a.lastX == b.lastX && a.meanLength == b.meanLength &&
         a.columnCount == b.columnCount;
}
inline void PrintTo(const TickRun& t, std::ostream* os) {
  *os << "{" << t.firstX << "," << t.lastX << "," << t.meanLength << "," << t.columnCount << "}";
}

}  // namespace ostrel::engine

namespace ostrel::engine::box_testing {

struct LineSpec {
  std::int32_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
  std::int32_t thickness = 3;
};

// A traced line (kind 1) appended at the tail of the SegmentList.
LineSegment* AddLine(EngineState& state, const LineSpec& spec);

// A group (kind 16) appended at the tail of the SegmentList, with one member
// per x range {leftX, rightX}, all on row `y`. The group's ends are the outer
// ends of its members.
struct MemberRange {
  std::int32_t leftX = 0, rightX = 0;
};
LineSegment* AddGroup(EngineState& state, std::int32_t y,
                      std::initializer_list<MemberRange> members);

// Tick runs of `width` columns starting at each x, all with `meanLength`.
std::vector<TickRun> Walls(std::initializer_list<std::int32_t> firstXs, std::int32_t meanLength,
                           std::int32_t width = 3);

struct RowSpec {
  std::int32_t topY = 0;
  double angle = 0.0;
  std::vector<TickRun> up, down;
  LineSegment* topLine = nullptr;
  std::int32_t leftX = 0, rightX = 0, rightY = 0;  // taken from the line when it is given
};

// A candidate row appended at the tail of the BoxRowList.
BoxRow* AddRow(EngineState& state, const RowSpec& spec);

// The rows of the BoxRowList in order.
std::vector<BoxRow*> Rows(const EngineState& state);
// The top-level records of the SegmentList in order.
std::vector<LineSegment*> Segments(const EngineState& state);

// Every field of every record in both lists, for comparing whole states.
std::string DescribeLists(const EngineState& state);

}  // namespace ostrel::engine::box_testing
