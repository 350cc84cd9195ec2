// SPDX-License-Identifier: Apache-2.0
// Joins the pieces of one printed line that the grouping walk left apart.
// The walk joins neighbours in list order only; on a skewed page the pieces
// of a line are found row by row, between pieces of other lines, so one line
// of a row of boxes may come out as a dozen short records.
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "enhanced/enhanced.h"
#include "lines/lines.h"

namespace ostrel::engine {
namespace {

constexpr std::int32_t kJoinRowDistance = 4;  // rows, as in the grouping walk
// The pieces of a thick line on a skewed page may overlap: by up to this
// many pixels (ends measured as the grouping walk does), when the right one
// starts within kOverlapRowDistance rows of the left one's course.
constexpr std::int64_t kMaxJoinOverlap = 64;
constexpr double kOverlapRowDistance = 2;
constexpr std::ptrdiff_t kNone = -1;

// The row of `line` at column x, on the straight course between its ends.
double RowAt(const LineSegment& line, std::int32_t x) {
  if (line.rightX == line.leftX) return line.leftY;
  return line.leftY + static_cast<double>(line.rightY - line.leftY) * (x - line.leftX) /
                          (line.rightX - line.leftX);
}

// Whether `right` continues `left`: its left end lies at most `reach` pixels
// beyond `left`'s right end (ends measured as the grouping walk does) and
// within kJoinRowDistance rows of it; or it starts up to kMaxJoinOverlap
// pixels before that end, on left's course, and reaches further right.
bool Continues(const LineSegment& left, const LineSegment& right, std::int64_t reach) {
  const std::int64_t gap = static_cast<std::int64_t>(right.leftX) - left.rightX + 8;
  if (gap >= 0) return gap < reach && std::abs(right.leftY - left.rightY) <= kJoinRowDistance;
  return -gap <= kMaxJoinOverlap && right.rightX > left.rightX &&
         std::abs(RowAt(left, right.leftX) - right.leftY) <= kOverlapRowDistance;
}

LineSegment* LastMember(LineSegment& group) {
  LineSegment* member = group.members;
  while (member && member->next) member = member->next;
  return member;
}

// Appends `line` (its members when it is a group, whose record is freed) to
// the members of `group`.
void AbsorbLine(LineSegment& group, LineSegment* line, RecordStore& records) {
  LineSegment* tail = LastMember(group);
  LineSegment* joined = line;
  if (line->kind == kLineGroup) {
    joined = line->members;
    line->members = nullptr;
    records.FreeSegment(line);
  } else {
    line->next = nullptr;
  }
  (tail ? tail->next : group.members) = joined;
}

}  // namespace

bool JoinCollinearLines(LineSegment*& segmentList, std::int32_t groupingGap, RecordStore& records) {
  std::vector<LineSegment*> lines;
  for (LineSegment* line = segmentList; line; line = line->next) lines.push_back(line);
  const std::size_t count = lines.size();
  std::vector<std::size_t> byLeftEnd(count);
  std::iota(byLeftEnd.begin(), byLeftEnd.end(), std::size_t{0});
  std::stable_sort(byLeftEnd.begin(), byLeftEnd.end(), [&lines](std::size_t a, std::size_t b) {
    return lines[a]->leftX < lines[b]->leftX;
  });

  // Each line takes the nearest free continuation on its right.
  const std::int64_t reach = 8 * static_cast<std::int64_t>(groupingGap);
  std::vector<std::ptrdiff_t> successor(count, kNone);
  std::vector<std::ptrdiff_t> predecessor(count, kNone);
  for (std::size_t i = 0; i < count; ++i) {
    const LineSegment& left = *lines[i];
    const auto first = std::partition_point(byLeftEnd.begin(), byLeftEnd.end(), [&](std::size_t k) {
      return lines[k]->leftX < left.rightX - 8 - kMaxJoinOverlap;
    });
    for (auto at = first; at != byLeftEnd.end(); ++at) {
      const LineSegment& right = *lines[*at];
      if (static_cast<std::int64_t>(right.leftX) - left.rightX + 8 >= reach) break;
      if (*at == i || predecessor[*at] != kNone || !Continues(left, right, reach)) continue;
      successor[i] = static_cast<std::ptrdiff_t>(*at);
      predecessor[*at] = static_cast<std::ptrdiff_t>(i);
      break;
    }
  }

  // Each chain becomes one group in the place of its leftmost line.
  bool complete = true;
  LineSegment* head = nullptr;
  LineSegment** link = &head;
  const auto append = [&link](LineSegment* line) {
    *link = line;
    link = &line->next;
  };
  for (std::size_t i = 0; i < count; ++i) {
    if (predecessor[i] != kNone) continue;  // joined into the line on its left
    LineSegment* line = lines[i];
    LineSegment* group = line;
    if (successor[i] != kNone && line->kind != kLineGroup) {
      group = records.NewSegment();
      if (group) {
        line->next = nullptr;
        group->members = line;
      }
    }
    if (!group) {
      // No record for the group: the chain stays as separate lines.
      complete = false;
      append(line);
      for (std::ptrdiff_t k = successor[i]; k != kNone;
           k = successor[static_cast<std::size_t>(k)]) {
        append(lines[static_cast<std::size_t>(k)]);
      }
      continue;
    }
    for (std::ptrdiff_t k = successor[i]; k != kNone; k = successor[static_cast<std::size_t>(k)]) {
      AbsorbLine(*group, lines[static_cast<std::size_t>(k)], records);
    }
    if (successor[i] != kNone) DescribeLineGroup(*group);
    append(group);
  }
  *link = nullptr;
  segmentList = head;
  return complete;
}

}  // namespace ostrel::engine
