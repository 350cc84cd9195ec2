// SPDX-License-Identifier: Apache-2.0
#include "boxes/tick_scan.h"

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "boxes/stroke_direction.h"
#include "boxes/stroke_lengths.h"
#include "boxes/tick_tables.h"
#include "engine/line_slope.h"

namespace ostrel::engine {
namespace {

// The four working arrays of one line's scan. The length arrays are zero-
// filled, so MeasureStrokes need not store the zeros of stroke-free columns;
// the run buffers only get room for their runs, since runs are appended and
// nothing reads an entry that was not written.
struct WorkingArrays {
  std::vector<std::int32_t> upLengths;
  std::vector<std::int32_t> downLengths;
  std::vector<TickRun> upRuns;
  std::vector<TickRun> downRuns;

  bool Allocate(std::int32_t columnCount, AllocationGuard& guard) {
    const auto size = static_cast<std::size_t>(columnCount + kWorkingArraySlack);
    return TryAllocateZeroed(upLengths, size, guard) &&
           TryAllocateZeroed(downLengths, size, guard) && TryReserve(upRuns, size, guard) &&
           TryReserve(downRuns, size, guard);
  }
};

enum class LineScan { kDone, kStop };

// Scans one line; puts a row at the front of the BoxRowList when it has ticks.
LineScan ScanLine(const BitPlane& workImage, LineSegment& line, RecordStore& records,
                  BoxRow*& boxRowList) {
  const TickWindow window = AnalysisWindow(workImage, line);
  WorkingArrays arrays;
  if (!arrays.Allocate(window.columnCount, records.allocation)) return LineScan::kStop;

  const double angle = LineAngle(line.rightY - line.leftY, line.rightX - line.leftX + 1);
  const double slope = SlopeOfAngle(angle);

  // Lengths of 10 rows or less come back as 0.
  MeasureStrokes(workImage, line, window, slope, arrays.upLengths, arrays.downLengths);

  const std::int32_t upCount =
      CollectTickRuns(arrays.upLengths, window.columnCount, window.FirstX(), arrays.upRuns);
  const std::int32_t downCount =
      CollectTickRuns(arrays.downLengths, window.columnCount, window.FirstX(), arrays.downRuns);
  if (upCount == 0 && downCount == 0) return LineScan::kDone;

  BoxRow* row = records.NewBoxRow();
  if (!row) return LineScan::kStop;
  row->leftX = line.leftX;
  row->topY = line.leftY;
  row->rightX = line.rightX;
  row->rightY = line.rightY;
  row->angle = angle;
  // A table that cannot be had stays empty.
  CopyTickRuns(arrays.upRuns.data(), upCount, row->upTicks, records.allocation);
  CopyTickRuns(arrays.downRuns.data(), downCount, row->downTicks, records.allocation);
  row->topLine = &line;
  row->next = boxRowList;
  boxRowList = row;
  return LineScan::kDone;
}

// Columns whose lengths CollectTickRuns tests for 0 in one step.
constexpr std::int32_t kZeroStretch = 16;

// True when the kZeroStretch lengths from `first` on are all 0: ORed a
// vector register (or a word) at a time, pairwise, so that the ORs do not
// wait for one another.
bool StretchIsZero(const std::int32_t* first) {
  static_assert(kZeroStretch == 16, "four vector registers or eight words");
#ifdef __SSE2__
  const auto* vectors = reinterpret_cast<const __m128i*>(first);
  const __m128i any =
      _mm_or_si128(_mm_or_si128(_mm_loadu_si128(vectors), _mm_loadu_si128(vectors + 1)),
                   _mm_or_si128(_mm_loadu_si128(vectors + 2), _mm_loadu_si128(vectors + 3)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
#else
  std::array<std::uint64_t, 8> words;
  std::memcpy(words.data(), first, sizeof words);
  return ((words[0] | words[1]) | (words[2] | words[3]) | (words[4] | words[5]) |
          (words[6] | words[7])) == 0;
#endif
}

// Appends the run of the non-zero lengths from column j0 on; returns the
// column after it.
std::int32_t AppendRun(const std::vector<std::int32_t>& lengths, std::int32_t columnCount,
                       std::int32_t firstX, std::int32_t j0, std::vector<TickRun>& runs) {
  std::int32_t j = j0;
  std::int64_t sum = 0;  // a column's length is at most the image height
  while (j < columnCount && lengths[static_cast<std::size_t>(j)] != 0) {
    sum += lengths[static_cast<std::size_t>(j)];
    ++j;
  }
  TickRun run;
  run.firstX = firstX + j0;
  run.lastX = firstX + j - 1;
  run.columnCount = j - j0;
  run.meanLength = static_cast<std::int32_t>(sum / run.columnCount);
  runs.push_back(run);  // within the room the caller made: never allocates
  return j;
}

}  // namespace

TickWindow AnalysisWindow(const BitPlane& workImage, const LineSegment& line) {
  TickWindow window;
  window.startByte = std::max(line.leftX - kWindowMargin, 0) / 8;
  window.endByte = std::min(line.rightX + kWindowMargin, workImage.width) / 8;
  window.endByte = std::min(window.endByte, workImage.stride - 1);
  window.columnCount =
      window.endByte >= window.startByte ? 8 * (window.endByte - window.startByte + 1) : 0;
  return window;
}

std::int32_t UpLength(const BitPlane& workImage, std::int32_t x, std::int32_t startRow) {
  return StrokeLength<Upward>(workImage, x, startRow);
}

std::int32_t DownLength(const BitPlane& workImage, std::int32_t x, std::int32_t startRow) {
  return StrokeLength<Downward>(workImage, x, startRow);
}

std::int32_t CollectTickRuns(const std::vector<std::int32_t>& lengths, std::int32_t columnCount,
                             std::int32_t firstX, std::vector<TickRun>& runs) {
  runs.clear();
  std::int32_t j = 0;
  while (j < columnCount) {
    // Most columns hold no stroke: stretches of them are passed at once.
    if (j + kZeroStretch <= columnCount && StretchIsZero(&lengths[static_cast<std::size_t>(j)])) {
      j += kZeroStretch;
      continue;
    }
    // A stroke starts in this stretch, or the window ends in it.
    const std::int32_t end = std::min(j + kZeroStretch, columnCount);
    while (j < end && lengths[static_cast<std::size_t>(j)] == 0) ++j;
    if (j < end) j = AppendRun(lengths, columnCount, firstX, j, runs);
  }
  return static_cast<std::int32_t>(runs.size());
}

std::int32_t CollectTickRunsPlain(const std::vector<std::int32_t>& lengths,
                                  std::int32_t columnCount, std::int32_t firstX,
                                  std::vector<TickRun>& runs) {
  runs.clear();
  std::int32_t j = 0;
  while (j < columnCount) {
    j = lengths[static_cast<std::size_t>(j)] == 0
            ? j + 1
            : AppendRun(lengths, columnCount, firstX, j, runs);
  }
  return static_cast<std::int32_t>(runs.size());
}

bool ScanTicks(const BitPlane& workImage, LineSegment* firstSegment, RecordStore& records,
               BoxRow*& boxRowList) {
  bool complete = true;
  for (LineSegment* line = firstSegment; line; line = line->next) {
    if (ScanLine(workImage, *line, records, boxRowList) == LineScan::kStop) {
      complete = false;
      break;
    }
  }
  // Rows were put at the front: reverse them into line order.
  boxRowList = ReverseList(boxRowList);
  return complete;
}

}  // namespace ostrel::engine
