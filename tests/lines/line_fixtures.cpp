// SPDX-License-Identifier: Apache-2.0
#include "line_fixtures.h"

#include <algorithm>

namespace ostrel {
// Lets gtest print a LineInfo in failure messages. Members are printed recursively inside
// brackets, so a group shows its whole tree.
void PrintTo(const LineInfo& line, std::ostream* os) {
  *os << "{left " << line.leftX << "," << line.leftY << " right " << line.rightX << ","
      << line.rightY << " span " << line.span << " covered " << line.coveredLength << " thick "
      << line.thickness << " density " << line.density << " kind " << line.kind;
  if (!line.members.empty()) {
    *os << " members [";
    for (const LineInfo& member : line.members) PrintTo(member, os);
    *os << "]";
  }
  *os << "}";
}
}  // namespace ostrel

namespace ostrel::engine::testing {

// The stage reads the state's params and records. It writes its results into the state's two maps
// and SegmentList, replacing whatever a previous run left there.
bool BuildLineEvidence(EngineState& state, const BitPlane& work) {
  return engine::BuildLineEvidence(work, state.params, state.records, state.transitionMap,
                                   state.topEdgeMap, state.segmentList);
}

// Traces the state's TransitionMap, which must already be built, with the given scan. The map is
// passed as well, and tracing can change it, as the scan tests' map comparisons check.
bool TraceLineSegments(EngineState& state, const BitPlane& work, ScanMode scan) {
  return engine::TraceLineSegments(work, state.transitionMap, state.params, state.records,
                                   state.segmentList, MapOrigin::kAny, scan);
}

std::unique_ptr<EngineState> Detect(const MonoImage& image, const EngineParams& params,
                                    std::int64_t refuseAllocation) {
  // `refuseAllocation` sets up the state's guard, so a test can make an allocation of the run
  // fail.
  auto state = std::make_unique<EngineState>(params, AllocationGuard(refuseAllocation));
  const BitPlane work = ostrel::testing::ToPlane(image);
  // The result is ignored; callers judge the run by the maps and list the state holds.
  BuildLineEvidence(*state, work);
  return state;
}

std::vector<Position> SetPositions(const BitPlane& map) {
  std::vector<Position> positions;
  for (std::int32_t r = 0; r < map.height; ++r) {
    // Covers all 8 * stride columns, past `width`, so bits in padding and in the spare byte are
    // reported too.
    for (std::int32_t c = 0; c < 8 * map.stride; ++c) {
      if (TestBit(map, c, r)) positions.emplace_back(r, c);
    }
  }
  // Row-major order equals the sorted order of (row, column) pairs, so the result compares
  // directly with Positions.
  return positions;
}

std::vector<Position> Positions(std::initializer_list<std::int32_t> rows, std::int32_t c0,
                                std::int32_t c1) {
  std::vector<Position> positions;
  for (std::int32_t r : rows) {
    for (std::int32_t c = c0; c <= c1; ++c) positions.emplace_back(r, c);
  }
  // Sorting lets rows be listed in any order. When c1 < c0 the result is empty.
  std::sort(positions.begin(), positions.end());
  return positions;
}

namespace {
LineInfo Describe(const LineSegment& line) {
  LineInfo info = Line(line.leftX, line.leftY, line.rightX, line.rightY, line.span,
                       line.coveredLength, line.thickness, line.density, line.kind);
  // Members form a list linked through next, and each is described recursively with its own
  // members.
  for (const LineSegment* member = line.members; member; member = member->next) {
    info.members.push_back(Describe(*member));
  }
  return info;
}
}  // namespace

std::vector<LineInfo> Lines(const LineSegment* head) {
  std::vector<LineInfo> lines;
  for (; head; head = head->next) lines.push_back(Describe(*head));
  return lines;
}

LineInfo Line(std::int32_t leftX, std::int32_t leftY, std::int32_t rightX, std::int32_t rightY,
              std::int32_t span, std::int32_t covered, std::int32_t thickness, std::int32_t density,
              std::int32_t kind) {
  LineInfo line;
  line.leftX = leftX;
  line.leftY = leftY;
  line.rightX = rightX;
  line.rightY = rightY;
  line.span = span;
  line.coveredLength = covered;
  line.thickness = thickness;
  line.density = density;
  line.kind = kind;
  return line;
}

bool AppendLines(EngineState& state, const std::vector<LineInfo>& lines) {
  // Walks to the null link at the end, so new records follow any already listed.
  LineSegment** link = &state.segmentList;
  while (*link) link = &(*link)->next;
  for (const LineInfo& l : lines) {
    LineSegment* line = state.records.NewSegment();
    // A refused record stops the append, and records made before it stay linked.
    if (!line) return false;
    *line = LineSegment{l.leftX,     l.leftY,   l.rightX, l.rightY, l.span, l.coveredLength,
                        l.thickness, l.density, l.kind,   nullptr,  nullptr};
    *link = line;
    // The new record's two pointer fields start null; its next becomes the link for the following
    // record.
    link = &line->next;
  }
  return true;
}

}  // namespace ostrel::engine::testing
