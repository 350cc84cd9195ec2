// SPDX-License-Identifier: Apache-2.0
// TraceLineSegments: follows the chains of top transitions in the
// TransitionMap and records the horizontal lines they stand for.
//
// The TransitionMap holds, down every column, pairs of bits: the top and
// the bottom transition of each vertical run of ReducedMap ink. Tracing
// works on a working copy of it. Pass 1 drops runs that cannot be part of a
// line (isolated or too tall) and leaves only run tops in the copy; pass 2
// follows every chain of tops, measures the line under it and records it.
#include "lines/segment_tracing.h"

#include <algorithm>
#include <bit>

#include "lines/byte_pairing.h"
#include "lines/chain_runs.h"
#include "lines/chain_walk.h"
#include "lines/lines.h"

namespace ostrel::engine {
namespace {

constexpr std::int32_t kSolidDensity = 80;  // percent: SolidLine from here on
constexpr std::int32_t kTouchRows = 4;      // rows rightY .. rightY + 3 of the touch test
constexpr std::uint8_t kSolidByte = 0xFF;   // eight ink pixels
constexpr std::int64_t kFullByteInk = 8;    // ink pixels of a full byte

// A chain of map columns leftColumn .. rightColumn with its measurements.
struct Chain {
  std::int32_t leftColumn = 0, leftRow = 0;
  std::int32_t rightColumn = 0, rightRow = 0;
  std::int64_t thicknessSum = 0;  // run heights, the start column twice
  std::int64_t inkSum = 0;        // ink pixels under the chain, likewise
  std::int32_t Columns() const { return rightColumn - leftColumn + 1; }
};

// How a tracer reads the working copy and the maps. The fast access skips
// empty words, reads neighbours without bounds checks where they are inside,
// takes a stretch on one row at a time and (kFullBytes) takes the ink under
// a run of full bytes from its height; the plain access checks every read,
// takes one column at a time and counts every byte, and is the reference the
// fast one is tested against.
template <ScanMode kScanMode, bool kFullBytesOfImage>
struct TraceAccess {
  static constexpr ScanMode kScan = kScanMode;
  static constexpr bool kFast = kScanMode == ScanMode::kWordSkipping;
  static constexpr bool kFullBytes = kFast && kFullBytesOfImage;
};
using PlainAccess = TraceAccess<ScanMode::kPlain, false>;
using FastAccess = TraceAccess<ScanMode::kWordSkipping, false>;
using FastAccessOnFullBytes = TraceAccess<ScanMode::kWordSkipping, true>;

template <typename Access>
class SegmentTracer {
 public:
  SegmentTracer(const BitPlane& workImage, BitPlane& transitionMap, BitPlane& workingCopy,
                const EngineParams& params, RecordStore& records, LineSegment*& segmentList)
      : params_(params),
        records_(records),
        segmentList_(segmentList),
        work_(workImage),
        transitions_(transitionMap),
        copy_(workingCopy),
        neighbours_(workingCopy) {}

  // Pass 1: pairs every top with its bottom, drops isolated and too tall runs.
  void PairAndClean() {
    if constexpr (Access::kFast) {
      PairAndCleanByRows();
      return;
    }
    std::int32_t r = 0, c = 0;
    while (NextSetPosition(copy_, Access::kScan, r, c)) {
      Pair(r, c);
      ++c;
    }
  }

  // Pass 1 a row at a time: the row's non-empty bytes are found at once and
  // paired a byte at a time. Pairing a byte changes no other byte of its row
  // and only clears bits, so the bytes found stay the ones to visit.
  void PairAndCleanByRows() {
    const std::int32_t columns = std::min(copy_.width, 8 * copy_.stride);
    const std::int32_t bytes = (columns + 7) / 8;  // those holding visited columns
    constexpr std::int32_t kChunk = 64;            // bytes to one NonEmptyBytes call
    for (std::int32_t r = 0; r < copy_.height; ++r) {
      const std::uint8_t* row = copy_.pixels.data() + ByteIndex(copy_, r, 0);
      for (std::int32_t first = 0; first < bytes; first += kChunk) {
        std::uint64_t found = NonEmptyBytes(row + first, std::min(kChunk, bytes - first));
        for (; found != 0; found &= found - 1) {
          PairRowByte(r, first + std::countr_zero(found), columns);
        }
      }
    }
  }

  // Pairs the set positions of byte b of row r below column `columns`.
  void PairRowByte(std::int32_t r, std::int32_t b, std::int32_t columns) {
    if (IsInnerByte(r, b)) {
      PairByte(copy_, transitions_, r, 8 * b, params_.maxRunHeight);
      return;
    }
    for (std::int32_t c = 8 * b; c < 8 * b + 8 && c < columns; ++c) {
      if (TestBit(copy_, c, r)) Pair(r, c);
    }
  }

  // Pass 2: every top still in the copy starts a chain. False when a record
  // cannot be made: the scan stops there, keeping the records made so far.
  bool TraceChains() {
    std::int32_t r = 0, c = 0;
    while (NextSetPosition(copy_, Access::kScan, r, c)) {
      const Chain chain = Follow(r, c);
      const bool recorded = chain.Columns() >= params_.minLineLength ? RecordLongChain(chain)
                                                                     : HandleShortChain(chain);
      if (!recorded) return false;
      ClearFromWorkingCopy(chain);
      ++c;
    }
    return true;
  }

 private:
  // One position of pass 1, judged on the copy as it stands: earlier
  // positions may already be cleared.
  void Pair(std::int32_t r, std::int32_t c) {
    PairPosition(copy_, transitions_, r, c, params_.maxRunHeight, Isolated(r, c));
  }

  // Rows r - 1 .. r + 1 and the bytes b - 1 .. b + 1 all lie inside the copy.
  bool IsInnerByte(std::int32_t r, std::int32_t b) const {
    return r >= 1 && r <= copy_.height - 2 && b >= 1 && b <= copy_.stride - 2;
  }

  bool Isolated(std::int32_t r, std::int32_t c) const {
    if constexpr (Access::kFast) return neighbours_.Isolated(r, c);
    return !neighbours_.AnySetChecked(c + 1, r) && !neighbours_.AnySetChecked(c - 1, r);
  }
  bool Continue(std::int32_t r, std::int32_t nextColumn, std::int32_t& nextRow) const {
    if constexpr (Access::kFast) return neighbours_.ContinueChain(r, nextColumn, nextRow);
    return ContinueChain(copy_, r, nextColumn, nextRow);
  }

  // The stretch after (going right) or before (going left) column c over
  // which the chain keeps row r. The plain access takes one column at a
  // time through the chain rule instead.
  std::int32_t StayRightOf(std::int32_t r, std::int32_t c) const {
    if constexpr (Access::kFast) return StayRight(copy_, r, c);
    return 0;
  }
  std::int32_t StayLeftOf(std::int32_t r, std::int32_t c) const {
    if constexpr (Access::kFast) return StayLeft(copy_, r, c);
    return 0;
  }

  // Adds the runs below the tops at (r, c0) .. (r, c1) of the TransitionMap:
  // their heights to the thickness sum and the ink of their WorkImage bytes
  // to the ink sum.
  void Measure(std::int32_t r, std::int32_t c0, std::int32_t c1, Chain& chain) const {
    if constexpr (Access::kFullBytes) {
      std::int64_t heights = 0;
      if (MeasureRowHeights(transitions_, r, c0, c1, heights)) {
        chain.thicknessSum += heights;
        chain.inkSum += kFullByteInk * heights;  // eight ink pixels in every byte of a run
        return;
      }
    }
    if constexpr (Access::kFast) {
      if (MeasureRow(transitions_, work_, r, c0, c1, chain.thicknessSum, chain.inkSum)) return;
    }
    for (std::int32_t c = c0; c <= c1; ++c) {
      MeasurePosition(transitions_, work_, r, c, chain.thicknessSum, chain.inkSum);
    }
  }

  // Rightward from the start, then back to the start (measured again) and
  // leftward, a stretch on one row at a time. Following changes no bit.
  Chain Follow(std::int32_t startRow, std::int32_t startColumn) const {
    Chain chain;
    std::int32_t r = startRow, c = startColumn, next = 0;
    while (true) {
      const std::int32_t kept = StayRightOf(r, c);
      Measure(r, c, c + kept, chain);
      c += kept;
      if (!Continue(r, c + 1, next)) break;
      r = next;
      ++c;
    }
    chain.rightColumn = c;
    chain.rightRow = r;

    r = startRow;
    c = startColumn;
    while (true) {
      const std::int32_t kept = StayLeftOf(r, c);
      Measure(r, c - kept, c, chain);
      c -= kept;
      if (!Continue(r, c - 1, next)) break;
      r = next;
      --c;
    }
    chain.leftColumn = c;
    chain.leftRow = r;
    return chain;
  }

  // Fills the fields a traced record shares, whatever its kind.
  static void DescribeEnds(const Chain& chain, LineSegment& line) {
    line.leftX = 8 * (chain.leftColumn - 1);
    line.leftY = chain.leftRow;
    line.rightX = 8 * (chain.rightColumn + 1);
    line.rightY = chain.rightRow;
    line.span = 8 * chain.Columns();
    line.coveredLength = line.span;
  }

  void PushFront(LineSegment* line) {
    line->next = segmentList_;
    segmentList_ = line;
  }

  bool RecordLongChain(const Chain& chain) {
    LineSegment* line = records_.NewSegment();
    if (!line) return false;
    DescribeEnds(chain, *line);
    line->thickness = LongChainThickness(chain.thicknessSum, chain.Columns() + 1);
    line->density = ChainDensity(chain.inkSum, chain.Columns(), line->thickness);
    line->kind = line->density >= kSolidDensity ? kSolidLine : kBrokenLine;
    PushFront(line);
    return true;
  }

  // A short chain beside a solid stretch of ink is kept (and recorded as a
  // short piece while that is switched on); any other is dropped from the
  // TransitionMap.
  bool HandleShortChain(const Chain& chain) {
    if (!TouchesSolidStretch(chain)) {
      RemoveFromTransitionMap(chain);
      return true;
    }
    if (params_.recordShortPieces == 0) return true;
    LineSegment* line = records_.NewSegment();
    if (!line) return false;
    DescribeEnds(chain, *line);
    line->thickness = static_cast<std::int32_t>(chain.thicknessSum / (chain.Columns() + 1));
    line->density = ChainDensity(chain.inkSum, chain.Columns(), line->thickness);
    line->kind = kShortPiece;
    PushFront(line);
    return true;
  }

  // True when q (the touch length) whole bytes of ink lie right after the
  // chain's last byte or right before its first, in one of the four rows
  // starting at the right end's row. A side whose q bytes leave the row does
  // not touch; a touch length of 0 or less always touches.
  bool TouchesSolidStretch(const Chain& chain) const {
    const std::int64_t q = params_.touchLength;
    if (q <= 0) return true;
    const bool rightFits = chain.rightColumn + q < work_.stride;
    const bool leftFits = chain.leftColumn - q >= 0;
    for (std::int32_t row = chain.rightRow; row < chain.rightRow + kTouchRows; ++row) {
      if (row < 0 || row >= work_.height) continue;  // outside the image nothing is ink
      if (rightFits && SolidBytes(row, chain.rightColumn + 1, +1, q)) return true;
      if (leftFits && SolidBytes(row, chain.leftColumn - 1, -1, q)) return true;
    }
    return false;
  }

  bool SolidBytes(std::int32_t row, std::int64_t first, std::int32_t step,
                  std::int64_t count) const {
    for (std::int64_t k = 0; k < count; ++k) {
      if (ByteOrZero(work_, row, static_cast<std::int32_t>(first + step * k)) != kSolidByte) {
        return false;
      }
    }
    return true;
  }

  // Walks the chain rule from the left end and removes each run it passes
  // (top and bottom) from the TransitionMap, up to the right end's column.
  void RemoveFromTransitionMap(const Chain& chain) {
    std::int32_t r = chain.leftRow, c = chain.leftColumn, next = 0;
    while (true) {
      ClearBitIfInside(transitions_, c, r);
      ClearNextBitBelow(transitions_, r, c);
      if (c >= chain.rightColumn || !Continue(r, c + 1, next)) break;
      r = next;
      ++c;
    }
  }

  // Clears n positions of the copy from the left end rightward; where the
  // chain rule finds no continuation the walk keeps its row. Starting afresh
  // from the left end, it may miss bits of a branching chain: those stay and
  // may start chains of their own. Clearing a position changes none that the
  // chain rule reads later, so a stretch on one row is cleared at once.
  void ClearFromWorkingCopy(const Chain& chain) {
    std::int32_t r = chain.leftRow, c = chain.leftColumn, next = 0;
    for (std::int32_t left = chain.Columns(); left > 0;) {
      if constexpr (Access::kFast) {
        const std::int32_t kept = std::min(StayRight(copy_, r, c), left - 1);
        ClearRowStretch(copy_, r, c, c + kept);
        c += kept;
        left -= kept + 1;
      } else {
        ClearBitIfInside(copy_, c, r);
        --left;
      }
      if (left == 0) break;
      if (Continue(r, c + 1, next)) r = next;
      ++c;
    }
  }

  const EngineParams& params_;
  RecordStore& records_;
  LineSegment*& segmentList_;  // records are put at its head as made
  const BitPlane& work_;
  BitPlane& transitions_;
  BitPlane& copy_;
  NeighbourReader neighbours_;
};

}  // namespace

void ClearNextBitBelow(BitPlane& plane, std::int32_t r, std::int32_t c) {
  const ColumnRun run = WalkDownToSetBit(plane, r, c);
  if (run.found) ClearBit(plane, c, r + run.height);
}

// Both passes with one access; false when a record cannot be made.
template <typename Access>
bool Trace(const BitPlane& workImage, BitPlane& transitionMap, BitPlane& workingCopy,
           const EngineParams& params, RecordStore& records, LineSegment*& segmentList) {
  SegmentTracer<Access> tracer(workImage, transitionMap, workingCopy, params, records, segmentList);
  tracer.PairAndClean();
  return tracer.TraceChains();
}

bool TraceLineSegments(const BitPlane& workImage, BitPlane& transitionMap,
                       const EngineParams& params, RecordStore& records, LineSegment*& segmentList,
                       MapOrigin origin, ScanMode scan) {
  if (transitionMap.empty()) return false;
  BitPlane workingCopy;
  if (!TryCopy(workingCopy.pixels, transitionMap.pixels, records.allocation)) return false;
  workingCopy.byteCount = transitionMap.byteCount;
  workingCopy.width = transitionMap.width;
  workingCopy.height = transitionMap.height;
  workingCopy.stride = transitionMap.stride;

  bool complete = false;
  if (scan == ScanMode::kPlain) {
    complete =
        Trace<PlainAccess>(workImage, transitionMap, workingCopy, params, records, segmentList);
  } else if (origin == MapOrigin::kFullBytesOfImage) {
    complete = Trace<FastAccessOnFullBytes>(workImage, transitionMap, workingCopy, params, records,
                                            segmentList);
  } else {
    complete =
        Trace<FastAccess>(workImage, transitionMap, workingCopy, params, records, segmentList);
  }

  // Records were put at the head as made: back into creation order.
  segmentList = ReverseList(segmentList);
  OrderAndGroupSegments(segmentList, params.groupingGap, records);
  return complete;
}

}  // namespace ostrel::engine
