/* SPDX-License-Identifier: Apache-2.0 */
// Box detection: tick scan along every line, pairing of lines into rows of
// boxes, group line splitting and the fill test.
//
// Rows are in memory order; "up" means toward row 0. The BoxRowList owns its
// rows and their tick tables; rows only refer to the LineSegments of the
// SegmentList. Every record and table is asked of the run's AllocationGuard;
// a refusal stops the step that made it and keeps what was complete so far.
#pragma once

#include <cstdint>

#include "boxes/fill_test.h"
#include "engine/bit_plane.h"
#include "engine/engine_params.h"
#include "engine/record_store.h"

namespace ostrel::engine {

// Result codes of DetectBoxRows.
inline constexpr int kBoxDetectionDone = 0;
inline constexpr int kBoxDetectionWithoutImage = 100;

// Builds `boxRowList` from the lines of `segmentList`: frees the rows it
// held, scans the ticks of every line (tick_scan.h), pairs the rows and drops
// the filled ones. Pairing appends the group lines it splits off to
// `segmentList`. Only reads the image. Without an image (null) nothing
// changes, the previous rows stay, and the result is kBoxDetectionWithoutImage.
int DetectBoxRows(const BitPlane* workImage, LineSegment*& segmentList, RecordStore& records,
                  BoxRow*& boxRowList);

// What one candidate row's search for a partner came to.
enum class PairSearch { kNoPartner, kPaired, kOutOfMemory };

// The pairing walk: calls `search(row)` (a PairSearch) for each candidate row
// in list order; a row without a partner leaves the list and is freed. On
// kOutOfMemory the walk stops: the rows paired so far stay and the others are
// freed. The search may insert rows after its row and remove rows after it.
template <typename Search>
void KeepPairedRows(BoxRow*& boxRowList, RecordStore& records, Search search) {
  BoxRow* kept = nullptr;  // the last row kept so far
  BoxRow* a = boxRowList;
  while (a) {
    const PairSearch found = search(*a);
    if (found == PairSearch::kPaired) {
      kept = a;
      a = a->next;
      continue;
    }
    if (found == PairSearch::kOutOfMemory) {
      (kept ? kept->next : boxRowList) = nullptr;
      records.FreeBoxRowList(a);
      return;
    }
    BoxRow* next = a->next;
    (kept ? kept->next : boxRowList) = next;
    records.FreeBoxRow(a);
    a = next;
  }
}

// Pairs the candidate rows of `boxRowList`: each row takes the first row
// after it, in list order, that lies 20 to 200 rows lower, within 3 degrees,
// with at least 4 matching walls, and absorbs it (SplitPairLines runs first,
// adding to `segmentList`). Rows without a partner are freed. When a merge
// buffer or a merged table cannot be had, pairing stops: the rows paired so
// far stay and the rows not yet paired are freed, so the list holds only
// whole pairs.
void PairBoxRows(BoxRow*& boxRowList, LineSegment*& segmentList, RecordStore& records);

// Matches A's down ticks against B's up ticks, left to right; writes a copy of
// the longer run of each matched pair to `mergeBuffer` (room for A's down
// ticks) and returns their number.
std::int32_t MatchTicks(const BoxRow& a, const BoxRow& b, TickRun* mergeBuffer);
// How MatchTicks may take a wall broken between the lines: two runs that
// each fall short, with centres at most maxCentreShift columns apart, match
// when their lengths together reach `cover` times the lines' distance. A
// cover of 0, the classic rules, never takes one.
struct BrokenWallMatch {
  double cover = 0;
  std::int32_t maxCentreShift = 0;
};

// The same with the lines `dist` rows apart (the classic rules take the rows
// of their left ends).
std::int32_t MatchTicks(const BoxRow& a, const BoxRow& b, std::int32_t dist, TickRun* mergeBuffer,
                        const BrokenWallMatch& broken = {});

// For an accepted pair (A before B): when one line reaches more than 200
// pixels beyond the other's end on a side and is a group, splits its pieces
// beyond that end off into a new group line appended to `segmentList`, and
// inserts a candidate row for it directly after the row it came from. A split
// happens only when its line, its row and the row's tables all exist; a
// refusal ends the splitting with the earlier splits kept.
void SplitPairLines(BoxRow* a, BoxRow* b, LineSegment*& segmentList, RecordStore& records);

// Removes the paired rows in which more than `rowShare` of the boxes (40
// percent unless the caller says otherwise) are more than 40 percent ink.
// Only reads the image.
void DropFilledRows(const BitPlane& workImage, BoxRow*& boxRowList, RecordStore& records,
                    double rowShare = kFilledShare);

}  // namespace ostrel::engine
