// SPDX-License-Identifier: Apache-2.0
// Pairing: each candidate row searches the rows after it for a line whose
// upward strokes meet its downward strokes wall for wall, takes the first one
// that fits and absorbs it. Rows that find no partner leave the list.
#include <cmath>
#include <cstdlib>

#include "boxes/boxes.h"
#include "boxes/tick_tables.h"

namespace ostrel::engine {
namespace {

// Greatest difference of two lines' angles, in degrees, that still pairs.
constexpr double kMaxPairAngleDifference = 3.0;
// Greatest distance, in columns, between the centres of two matching runs.
constexpr std::int32_t kMaxCentreDistance = 7;
// Matched walls a pair needs, at least.
constexpr std::int32_t kMinMatchedWalls = 4;

std::int32_t Centre(const TickRun& run) {
  return run.firstX + (run.lastX - run.firstX) / 2;
}

// Makes B part of A: A takes B's top line as its bottom line and the matched
// walls as both tick tables; B leaves the list. `beforeB` is a row in front of
// B. False, with nothing changed, when the new tables cannot be had.
bool MergePair(BoxRow& a, BoxRow& b, BoxRow* beforeB, const std::vector<TickRun>& merged,
               std::int32_t matched, LineSegment*& segmentList, RecordStore& records) {
  // Both tables first, so that a refusal leaves the pair untouched.
  std::vector<TickRun> upTicks;
  std::vector<TickRun> downTicks;
  if (!CopyTickRuns(merged.data(), matched, upTicks, records.allocation) ||
      !CopyTickRuns(merged.data(), matched, downTicks, records.allocation)) {
    return false;
  }

  SplitPairLines(&a, &b, segmentList, records);
  a.bottomLine = b.topLine;
  a.upTicks.swap(upTicks);
  a.downTicks.swap(downTicks);
  a.leftX = merged[0].firstX;
  a.rightX = merged[static_cast<std::size_t>(matched - 1)].lastX;
  a.rightY = b.rightY;
  // Rows from A's top through the bottom line's last ink row at its right end.
  a.height = b.topLine->thickness + b.rightY - a.topY + 1;

  // Rows the split inserted after A may now stand directly before B.
  BoxRow* previous = beforeB;
  while (previous->next != &b) previous = previous->next;
  previous->next = b.next;
  records.FreeBoxRow(&b);
  return true;
}

// A's search through the rows after it (A has down ticks).
PairSearch SearchPartner(BoxRow& a, LineSegment*& segmentList, RecordStore& records) {
  std::vector<TickRun> merged;
  if (!TryAllocateZeroed(merged, static_cast<std::size_t>(a.DownCount()), records.allocation)) {
    return PairSearch::kOutOfMemory;
  }
  BoxRow* previous = &a;
  for (BoxRow* b = a.next; b; previous = b, b = b->next) {
    // The first row this far below ends the search, even if a later one is closer.
    if (b->topY > a.topY + kMaxPairDistance) break;
    if (b->topY < a.topY + kMinPairDistance ||
        std::abs(a.angle - b->angle) > kMaxPairAngleDifference) {
      continue;
    }
    const std::int32_t matched = MatchTicks(a, *b, merged.data());
    if (matched >= kMinMatchedWalls) {
      return MergePair(a, *b, previous, merged, matched, segmentList, records)
                 ? PairSearch::kPaired
                 : PairSearch::kOutOfMemory;
    }
  }
  return PairSearch::kNoPartner;
}

}  // namespace

std::int32_t MatchTicks(const BoxRow& a, const BoxRow& b, TickRun* mergeBuffer) {
  return MatchTicks(a, b, b.topY - a.topY, mergeBuffer);
}

std::int32_t MatchTicks(const BoxRow& a, const BoxRow& b, std::int32_t dist, TickRun* mergeBuffer,
                        const BrokenWallMatch& broken) {
  const std::int32_t half = dist / 2;
  std::int32_t i = 0;
  std::int32_t k = 0;
  std::int32_t matched = 0;
  if (a.DownCount() <= 0) return 0;
  for (;;) {
    if (k >= b.UpCount()) break;
    const TickRun& down = a.downTicks[static_cast<std::size_t>(i)];
    const TickRun& up = b.upTicks[static_cast<std::size_t>(k)];
    const std::int32_t downCentre = Centre(down);
    const std::int32_t upCentre = Centre(up);
    // A wall reaches beyond the middle between the lines from at least one side.
    const std::int32_t shift = std::abs(downCentre - upCentre);
    const bool longEnough = dist - down.meanLength < half || dist - up.meanLength < half;
    const bool brokenWall = broken.cover > 0 && shift <= broken.maxCentreShift &&
                            down.meanLength + up.meanLength >= broken.cover * dist;
    if (shift <= kMaxCentreDistance && (longEnough || brokenWall)) {
      mergeBuffer[matched++] = down.meanLength > up.meanLength ? down : up;
      ++i;
      ++k;
    } else if (downCentre < upCentre) {
      ++i;  // only the run further left moves on
    } else {
      ++k;
    }
    if (i >= a.DownCount()) break;
  }
  return matched;
}

void PairBoxRows(BoxRow*& boxRowList, LineSegment*& segmentList, RecordStore& records) {
  KeepPairedRows(boxRowList, records, [&](BoxRow& a) {
    return a.DownCount() > 0 ? SearchPartner(a, segmentList, records) : PairSearch::kNoPartner;
  });
}

}  // namespace ostrel::engine
