// SPDX-License-Identifier: Apache-2.0
// The C++ API over the engine: runs a removal on a MonoImage and reports what
// the run found.
#include <algorithm>
#include <utility>

#include "enhanced/enhanced.h"
#include "interface/ink_count.h"
#include "ostrel/ostrel.hpp"
#include "pipelines/classic_pipeline.h"
#include "pipelines/enhanced_pipeline.h"

namespace ostrel {
namespace {

// Counts the nodes by following `next` until null, so an empty list gives zero; the count only
// sizes the reservations below.
std::size_t ListLength(const engine::LineSegment* first) {
  std::size_t length = 0;
  for (; first; first = first->next) ++length;
  return length;
}

// Copies the line's own fields in their declared order and leaves `members` empty, then fills it
// by calling itself on each member, so nested members are described to any depth.
LineInfo DescribeLine(const engine::LineSegment& line) {
  LineInfo info{line.leftX,         line.leftY,     line.rightX,  line.rightY, line.span,
                line.coveredLength, line.thickness, line.density, line.kind,   {}};
  // A joined line has dozens of members: their table is made at once.
  info.members.reserve(ListLength(line.members));
  for (const engine::LineSegment* member = line.members; member; member = member->next) {
    info.members.push_back(DescribeLine(*member));
  }
  return info;
}

std::vector<TickRunInfo> DescribeTicks(const std::vector<engine::TickRun>& ticks) {
  std::vector<TickRunInfo> runs;
  runs.reserve(ticks.size());
  for (const engine::TickRun& t : ticks) {
    runs.push_back({t.firstX, t.lastX, t.meanLength, t.columnCount});
  }
  return runs;
}

// The corners come from the parallel `cornerX` and `cornerY` arrays, paired index by index into
// the four corner entries.
std::vector<CellInfo> DescribeCells(const std::vector<engine::Cell>& cells) {
  std::vector<CellInfo> infos;
  infos.reserve(cells.size());
  for (const engine::Cell& c : cells) {
    CellInfo info;
    info.index = c.index;
    info.field = c.field;
    for (int k = 0; k < 4; ++k) info.corners[k] = {c.cornerX[k], c.cornerY[k]};
    info.left = c.left;
    info.top = c.top;
    info.right = c.right;
    info.bottom = c.bottom;
    info.inferred = c.inferred;
    infos.push_back(info);
  }
  return infos;
}

// Takes the map's pixels: the run's state ends right after its report.
EvidenceMap DescribeMap(engine::BitPlane& map) {
  return EvidenceMap{map.width, map.height, map.stride, std::move(map.pixels)};
}

// The evidence maps are moved out only when `withMaps` is set, which leaves the state's map pixels
// moved-from. Lines and rows keep the order of their lists, and each optional line of a row is
// filled only when its pointer is set.
RemovalReport Describe(engine::EngineState& state, bool withMaps) {
  RemovalReport report;
  if (withMaps) {
    report.transitionMap = DescribeMap(state.transitionMap);
    report.topEdgeMap = DescribeMap(state.topEdgeMap);
  }
  report.lines.reserve(ListLength(state.segmentList));
  for (const engine::LineSegment* line = state.segmentList; line; line = line->next) {
    report.lines.push_back(DescribeLine(*line));
  }
  for (const engine::BoxRow* row = state.boxRowList; row; row = row->next) {
    BoxRowInfo info;
    info.leftX = row->leftX;
    info.topY = row->topY;
    info.rightX = row->rightX;
    info.rightY = row->rightY;
    info.height = row->height;
    info.angle = row->angle;
    info.upTicks = DescribeTicks(row->upTicks);
    info.downTicks = DescribeTicks(row->downTicks);
    if (row->topLine) info.topLine = DescribeLine(*row->topLine);
    if (row->bottomLine) info.bottomLine = DescribeLine(*row->bottomLine);
    info.cells = DescribeCells(row->cells);
    if (row->outerTopLine) info.outerTopLine = DescribeLine(*row->outerTopLine);
    if (row->outerBottomLine) info.outerBottomLine = DescribeLine(*row->outerBottomLine);
    report.rows.push_back(std::move(info));
  }
  return report;
}

// The image must agree with itself before the engine sees it: the stride must be the one
// `StrideFor` gives for the width, the buffer must hold exactly height times stride bytes, and
// that byte count must fit a 32-bit signed integer.
RemovalOutcome Run(const MonoImage& image, const RemovalOptions& options) {
  RemovalOutcome outcome;
  const bool consistent = image.width >= 0 && image.height >= 0 &&
                          image.stride == MonoImage::StrideFor(image.width) &&
                          image.bits.size() == static_cast<std::size_t>(image.height) *
                                                   static_cast<std::size_t>(image.stride) &&
                          static_cast<std::int64_t>(image.height) * image.stride <= INT32_MAX;
  if (!consistent) {
    outcome.status = Status::kBadInput;
    return outcome;
  }
  engine::EngineState state(engine::kDefaultEngineParams,
                            engine::AllocationGuard(options.refuseAllocation));
  // Each option pair is handed over as a four-byte value in the map's order.
  for (const auto& [code, value] : options.params) {
    engine::SetEngineParam(state.params, code, sizeof(std::int32_t), &value);
  }
  // Polarity 0 is passed because a MonoImage holds ink as set bits.
  auto bitmap = engine::CreateMonoBitmapFromRows(image.height, image.width, image.stride, 0,
                                                 image.bits.data(), state.allocation);
  if (!bitmap) {
    outcome.status = Status::kNoMemory;
    return outcome;
  }
  const int processed = options.mode == RemovalMode::kEnhanced
                            ? engine::ProcessMonoBitmapEnhanced(*bitmap, state, options.enhanced)
                            : engine::ProcessMonoBitmap(*bitmap, state);
  // Any result other than `kProcessDone` is reported as `kNoMemory`, and no report is made.
  if (processed != engine::kProcessDone) {
    outcome.status = Status::kNoMemory;
    return outcome;
  }
  // The report is built while the state still holds its lists. The erased count compares the
  // untouched input's ink with the processed bitmap's, so both buffers are counted before the
  // pixels are moved out below.
  outcome.report = Describe(state, options.reportEvidenceMaps);
  outcome.report.mode = options.mode;
  outcome.report.erasedPixels =
      interface::CountInk(image.bits) - interface::CountInk(bitmap->pixels);
  outcome.image.width = image.width;
  outcome.image.height = image.height;
  outcome.image.stride = image.stride;
  outcome.image.bits = std::move(bitmap->pixels);
  return outcome;
}

}  // namespace

// A negative size or a failed allocation returns the default image. The sizes are set only after
// the buffer exists, so a failure never leaves sizes without their bits.
MonoImage MonoImage::Blank(std::int32_t width, std::int32_t height) {
  MonoImage image;
  if (width < 0 || height < 0) return image;
  try {
    image.bits.assign(static_cast<std::size_t>(height) * static_cast<std::size_t>(StrideFor(width)),
                      0);
  } catch (...) {
    return image;
  }
  image.width = width;
  image.height = height;
  image.stride = StrideFor(width);
  return image;
}

// Any exception from the run, such as a failed vector allocation, becomes `kNoMemory` so that
// nothing leaves this noexcept call.
RemovalOutcome RemoveBoxes(const MonoImage& image, const RemovalOptions& options) noexcept {
  try {
    return Run(image, options);
  } catch (...) {
    RemovalOutcome outcome;
    outcome.status = Status::kNoMemory;
    return outcome;
  }
}

}  // namespace ostrel
