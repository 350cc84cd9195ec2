// SPDX-License-Identifier: Apache-2.0
#include "box_fixtures.h"

#include <algorithm>
#include <sstream>

namespace ostrel::engine::box_testing {
namespace {

// Walks to the tail so that records keep the order they were added in, which is the order Segments
// and DescribeLists report them.
void AppendSegment(EngineState& state, LineSegment* segment) {
  LineSegment** link = &state.segmentList;
  while (*link) link = &(*link)->next;
  *link = segment;
}

// Recurses into the member chain, so a group prints as its own fields followed by one nested "
// m[...]" per member, in chain order.
void DescribeLine(std::ostringstream& out, const LineSegment& line) {
  out << "[" << line.leftX << "," << line.leftY << "," << line.rightX << "," << line.rightY
      << " span " << line.span << " cov " << line.coveredLength << " th " << line.thickness << " d "
      << line.density << " k " << line.kind;
  for (const LineSegment* m = line.members; m; m = m->next) {
    out << " m";
    DescribeLine(out, *m);
  }
  out << "]";
}

void DescribeTicks(std::ostringstream& out, const std::vector<TickRun>& ticks) {
  for (const TickRun& t : ticks) {
    out << "(" << t.firstX << "," << t.lastX << "," << t.meanLength << "," << t.columnCount << ")";
  }
}

// Position of `line` in the top-level SegmentList, counted from 0. Returns -1 for a null line and
// -2 for a line not on that list, such as a group member.
std::int32_t IndexOf(const EngineState& state, const LineSegment* line) {
  std::int32_t i = 0;
  for (const LineSegment* s = state.segmentList; s; s = s->next, ++i) {
    if (s == line) return i;
  }
  return line ? -2 : -1;
}

}  // namespace

LineSegment* AddLine(EngineState& state, const LineSpec& spec) {
  LineSegment* line = state.records.NewSegment();
  line->leftX = spec.leftX;
  line->leftY = spec.leftY;
  line->rightX = spec.rightX;
  line->rightY = spec.rightY;
  // Span is the x extent less 8: a frame line from 32 to 280 gets span and coveredLength 240.
  line->span = spec.rightX - spec.leftX - 8;
  line->coveredLength = line->span;
  line->thickness = spec.thickness;
  line->density = 100;
  line->kind = kSolidLine;
  AppendSegment(state, line);
  return line;
}

// `members` must not be empty, because its first element is read before the loop. Each member's
// span is added to the group's coveredLength.
LineSegment* AddGroup(EngineState& state, std::int32_t y,
                      std::initializer_list<MemberRange> members) {
  LineSegment* group = state.records.NewSegment();
  // `link` always points at the slot for the next member, so the chain keeps the order of
  // `members`.
  LineSegment** link = &group->members;
  // Seeding the ends from the first range lets the min and max below work without sentinel values.
  group->leftX = members.begin()->leftX;
  group->rightX = members.begin()->rightX;
  for (const MemberRange& range : members) {
    LineSegment* member = state.records.NewSegment();
    member->leftX = range.leftX;
    member->rightX = range.rightX;
    member->leftY = member->rightY = y;
    member->span = member->coveredLength = range.rightX - range.leftX - 8;
    member->thickness = 3;
    member->density = 100;
    member->kind = kSolidLine;
    group->coveredLength += member->span;
    group->leftX = std::min(group->leftX, range.leftX);
    group->rightX = std::max(group->rightX, range.rightX);
    *link = member;
    link = &member->next;
  }
  group->leftY = group->rightY = y;
  // For ranges {32,152}, {160,280} and {296,704}, the ends are 32 and 704, so the span is 704 - 32
  // - 8 = 664.
  group->span = group->rightX - group->leftX - 8;
  group->thickness = 3;
  group->density = 97;
  group->kind = kLineGroup;
  AppendSegment(state, group);
  return group;
}

std::vector<TickRun> Walls(std::initializer_list<std::int32_t> firstXs, std::int32_t meanLength,
                           std::int32_t width) {
  std::vector<TickRun> runs;
  // Each run covers `width` columns from x: for x 40 and the default width 3, it is {40, 42,
  // meanLength, 3}.
  for (std::int32_t x : firstXs) runs.push_back({x, x + width - 1, meanLength, width});
  return runs;
}

BoxRow* AddRow(EngineState& state, const RowSpec& spec) {
  BoxRow* row = state.records.NewBoxRow();
  row->topY = spec.topY;
  row->angle = spec.angle;
  row->upTicks = spec.up;
  row->downTicks = spec.down;
  row->topLine = spec.topLine;
  // A given top line supplies leftX, rightX and rightY, and the spec's own values are then
  // ignored. topY always comes from the spec.
  row->leftX = spec.topLine ? spec.topLine->leftX : spec.leftX;
  row->rightX = spec.topLine ? spec.topLine->rightX : spec.rightX;
  row->rightY = spec.topLine ? spec.topLine->rightY : spec.rightY;
  BoxRow** link = &state.boxRowList;
  while (*link) link = &(*link)->next;
  *link = row;
  return row;
}

std::vector<BoxRow*> Rows(const EngineState& state) {
  std::vector<BoxRow*> rows;
  for (BoxRow* row = state.boxRowList; row; row = row->next) rows.push_back(row);
  return rows;
}

std::vector<LineSegment*> Segments(const EngineState& state) {
  std::vector<LineSegment*> segments;
  for (LineSegment* s = state.segmentList; s; s = s->next) segments.push_back(s);
  return segments;
}

std::string DescribeLists(const EngineState& state) {
  std::ostringstream out;
  for (const LineSegment* s = state.segmentList; s; s = s->next) {
    DescribeLine(out, *s);
    out << "\n";
  }
  for (const BoxRow* row = state.boxRowList; row; row = row->next) {
    out << "row " << row->leftX << "," << row->topY << "," << row->rightX << "," << row->rightY
        << " h " << row->height << " a " << row->angle << " up " << row->UpCount() << ":";
    DescribeTicks(out, row->upTicks);
    out << " down " << row->DownCount() << ":";
    DescribeTicks(out, row->downTicks);
    // The lines are printed as list positions, not addresses, so that two states built separately
    // can compare equal as strings.
    out << " top " << IndexOf(state, row->topLine) << " bottom " << IndexOf(state, row->bottomLine)
        << "\n";
  }
  return out.str();
}

}  // namespace ostrel::engine::box_testing
