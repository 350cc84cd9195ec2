// SPDX-License-Identifier: Apache-2.0
// Group line splitting: when one line of an accepted pair is a group that
// reaches more than 200 pixels beyond the other line's end, the pieces beyond
// that end become a new group line with a candidate row of its own, so that
// they can pair with another line.
#include <cstdlib>

#include "boxes/boxes.h"
#include "boxes/tick_tables.h"

namespace ostrel::engine {
namespace {

// A line is split when it reaches more than this many pixels beyond the other.
constexpr std::int32_t kSplitDistance = 200;
// An end must lie more than this many pixels beyond the other's to be looked at.
constexpr std::int32_t kEndTolerance = 50;
// Members ending more than this many pixels before the limit are split off.
constexpr std::int32_t kMemberTolerance = 50;

enum class Split { kUnchanged, kDone, kOutOfMemory };

// Where new LineSegments go: the tail of the SegmentList, found when needed.
class SegmentTail {
 public:
  explicit SegmentTail(LineSegment*& segmentList) : segmentList_(segmentList) {}

  void Append(LineSegment* segment) {
    if (!tail_) {
      tail_ = segmentList_;
      while (tail_ && tail_->next) tail_ = tail_->next;
    }
    if (tail_) {
      tail_->next = segment;
    } else {
      segmentList_ = segment;
    }
    tail_ = segment;
  }

 private:
  LineSegment*& segmentList_;
  LineSegment* tail_ = nullptr;
};

// The records a split makes: the new group line and the candidate row made
// for it, with its own copies of the source row's tick tables. All or none of
// them exist.
struct SplitParts {
  LineSegment* line = nullptr;
  BoxRow* row = nullptr;
  std::vector<TickRun> upTicks;
  std::vector<TickRun> downTicks;

  bool Make(RecordStore& records, const BoxRow& source) {
    line = records.NewSegment();
    if (line) row = records.NewBoxRow();
    if (row && CopyTickRuns(source.upTicks.data(), source.UpCount(), upTicks, records.allocation) &&
        CopyTickRuns(source.downTicks.data(), source.DownCount(), downTicks, records.allocation)) {
      return true;
    }
    records.FreeBoxRow(row);
    records.FreeSegment(line);
    return false;
  }
};

// Completes the new row as a copy of `source` for the new line and inserts
// it right after `source`.
void InsertRowForLine(BoxRow& source, SplitParts& parts) {
  BoxRow& copy = *parts.row;
  CopyRowFieldsWithoutTables(source, copy);
  copy.topLine = parts.line;
  copy.leftX = parts.line->leftX;
  copy.rightX = parts.line->rightX;
  copy.upTicks.swap(parts.upTicks);
  copy.downTicks.swap(parts.downTicks);
  copy.next = source.next;
  source.next = &copy;
}

// The first member of `group` that does not end more than 50 pixels before
// `limit`; `last` gets the member before it (null when it is the first).
LineSegment* FirstMemberReaching(const LineSegment& group, std::int32_t limit, LineSegment*& last) {
  last = nullptr;
  LineSegment* member = group.members;
  while (member && member->rightX + kMemberTolerance < limit) {
    last = member;
    member = member->next;
  }
  return member;
}

// Splits off the members of the row's top line that end well before `limit`.
Split LeftSplit(RecordStore& records, BoxRow& r, std::int32_t limit, SegmentTail& tail) {
  LineSegment& group = *r.topLine;
  LineSegment* last = nullptr;
  LineSegment* kept = FirstMemberReaching(group, limit, last);
  if (!kept || !last) return Split::kUnchanged;

  SplitParts parts;
  if (!parts.Make(records, r)) return Split::kOutOfMemory;
  r.leftX = kept->leftX;
  LineSegment& split = *parts.line;
  split = group;
  split.rightX = last->rightX;
  split.span = split.rightX - split.leftX;
  split.members = group.members;
  split.next = nullptr;
  last->next = nullptr;
  group.members = kept;
  tail.Append(&split);
  InsertRowForLine(r, parts);
  return Split::kDone;
}

// Splits off the members of the row's top line after the one that reaches
// `limit`.
Split RightSplit(RecordStore& records, BoxRow& r, std::int32_t limit, SegmentTail& tail) {
  LineSegment& group = *r.topLine;
  LineSegment* last = nullptr;
  LineSegment* kept = FirstMemberReaching(group, limit, last);
  if (!kept || !last || !kept->next) return Split::kUnchanged;

  SplitParts parts;
  if (!parts.Make(records, r)) return Split::kOutOfMemory;
  LineSegment* firstSplit = kept->next;
  r.rightX = kept->rightX;
  LineSegment& split = *parts.line;
  split = group;
  split.leftX = firstSplit->leftX;
  split.span = split.rightX - split.leftX;
  split.members = firstSplit;
  split.next = nullptr;
  kept->next = nullptr;
  tail.Append(&split);
  InsertRowForLine(r, parts);
  return Split::kDone;
}

bool HasMembers(const BoxRow& row) {
  return row.topLine && row.topLine->members;
}

// True when the end `larger` lies more than 50 pixels right of `smaller` and
// more than 200 pixels from it.
bool FarRightOf(std::int32_t larger, std::int32_t smaller) {
  return larger > smaller + kEndTolerance && std::abs(smaller - larger) > kSplitDistance;
}

}  // namespace

void SplitPairLines(BoxRow* a, BoxRow* b, LineSegment*& segmentList, RecordStore& records) {
  SegmentTail tail(segmentList);
  // Each step reads the ends as the steps before it left them; a split whose
  // parts cannot all be had changes nothing and ends the splitting.
  if (FarRightOf(b->leftX, a->leftX) && HasMembers(*a)) {
    if (LeftSplit(records, *a, b->leftX, tail) == Split::kOutOfMemory) return;
  }
  if (FarRightOf(b->rightX, a->rightX) && HasMembers(*b)) {
    if (RightSplit(records, *b, a->rightX, tail) == Split::kOutOfMemory) return;
  }
  if (FarRightOf(a->leftX, b->leftX) && HasMembers(*b)) {
    if (LeftSplit(records, *b, a->leftX, tail) == Split::kOutOfMemory) return;
  }
  if (FarRightOf(a->rightX, b->rightX) && HasMembers(*a)) {
    RightSplit(records, *a, b->rightX, tail);
  }
}

}  // namespace ostrel::engine
