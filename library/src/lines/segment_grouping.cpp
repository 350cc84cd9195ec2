// SPDX-License-Identifier: Apache-2.0
// OrderAndGroupSegments: puts pieces of one printed line into left-to-right
// order, merges each run of collinear pieces into a LineGroup record, prunes
// the members that look like ink touching the line, and drops the short
// pieces that joined no group.
#include <cstdlib>

#include "lines/lines.h"
#include "lines/segment_ordering.h"

namespace ostrel::engine {
namespace {

constexpr std::int32_t kJoinRowDistance = 4;  // rows: at most this, a piece joins a run
constexpr std::int32_t kPrunedSpan = 40;      // pixels: shorter members may be pruned

std::int32_t Length(const LineSegment& line) {
  return line.rightX - line.leftX - 8;
}

// The run being grown from one record: its ends and the sums the group
// record is made from.
struct Run {
  std::int32_t leftX, leftY, rightX, rightY;
  std::int64_t covered, weightedThickness, densitySum;
  std::int32_t members;

  explicit Run(const LineSegment& first)
      : leftX(first.leftX),
        leftY(first.leftY),
        rightX(first.rightX),
        rightY(first.rightY),
        covered(Length(first)),
        weightedThickness(static_cast<std::int64_t>(Length(first)) * first.thickness),
        densitySum(first.density),
        members(1) {}

  // Y joins when it continues the run on the right, or when its right end
  // lies at the run's left end; `reach` is the grouping gap in pixels.
  bool Accepts(const LineSegment& y, std::int64_t reach) const {
    const std::int64_t gapRight = static_cast<std::int64_t>(y.leftX) - rightX + 8;
    if (gapRight >= 0 && gapRight < reach && std::abs(y.leftY - rightY) <= kJoinRowDistance) {
      return true;
    }
    const std::int64_t gapLeft = static_cast<std::int64_t>(y.rightX) - leftX + 8;
    return gapLeft >= 0 && gapLeft < reach && std::abs(y.rightY - leftY) <= kJoinRowDistance;
  }

  void Add(const LineSegment& y) {
    covered += Length(y);
    weightedThickness += static_cast<std::int64_t>(Length(y)) * y.thickness;
    densitySum += y.density;
    ++members;
    if (y.leftX < leftX) {
      leftX = y.leftX;
      leftY = y.leftY;
    }
    if (y.rightX > rightX) {
      rightX = y.rightX;
      rightY = y.rightY;
    }
  }

  void Describe(LineSegment& group) const {
    group.leftX = leftX;
    group.leftY = leftY;
    group.rightX = rightX;
    group.rightY = rightY;
    group.span = rightX - leftX - 8;
    group.coveredLength = static_cast<std::int32_t>(covered);
    // Traced members are at least one column long, so `covered` is positive.
    group.thickness = covered == 0
                          ? 0
                          : static_cast<std::int32_t>(static_cast<double>(weightedThickness) /
                                                      static_cast<double>(covered));
    group.density = static_cast<std::int32_t>(densitySum / members);
    group.kind = kLineGroup;
  }
};

// Unlinks and frees the members that are thicker than the group by more than
// one row and shorter than a real line piece. The thinnest member stays.
void PruneMembers(RecordStore& records, LineSegment& group) {
  LineSegment** link = &group.members;
  while (LineSegment* member = *link) {
    if (member->thickness > group.thickness + 1 && member->span < kPrunedSpan) {
      *link = member->next;
      records.FreeSegment(member);
    } else {
      link = &member->next;
    }
  }
}

// The grouping walk. False when a group record cannot be made: the walk
// stops and leaves that run and every later record ungrouped.
bool GroupRuns(LineSegment*& segmentList, std::int32_t groupingGap, RecordStore& records) {
  const std::int64_t reach = 8 * static_cast<std::int64_t>(groupingGap);
  LineSegment** link = &segmentList;  // leads to the current record X
  while (LineSegment* first = *link) {
    Run run(*first);
    LineSegment* last = first;
    while (last->next && run.Accepts(*last->next, reach)) {
      run.Add(*last->next);
      last = last->next;
    }
    if (last == first) {
      link = &first->next;
      continue;
    }
    LineSegment* group = records.NewSegment();
    if (!group) return false;
    run.Describe(*group);
    group->next = last->next;
    last->next = nullptr;
    group->members = first;
    *link = group;
    PruneMembers(records, *group);
    link = &group->next;
  }
  return true;
}

// Frees every top-level short piece; members of groups are left alone.
void DropTopLevelShortPieces(LineSegment*& segmentList, RecordStore& records) {
  LineSegment** link = &segmentList;
  while (LineSegment* line = *link) {
    if (line->kind == kShortPiece) {
      *link = line->next;
      records.FreeSegment(line);
    } else {
      link = &line->next;
    }
  }
}

}  // namespace

void DescribeLineGroup(LineSegment& group) {
  const LineSegment* member = group.members;
  if (!member) return;
  Run run(*member);
  for (member = member->next; member; member = member->next) run.Add(*member);
  run.Describe(group);
}

void OrderAndGroupSegments(LineSegment*& segmentList, std::int32_t groupingGap,
                           RecordStore& records) {
  OrderSegments(segmentList);
  GroupRuns(segmentList, groupingGap, records);
  DropTopLevelShortPieces(segmentList, records);
}

}  // namespace ostrel::engine
