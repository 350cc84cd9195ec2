// SPDX-License-Identifier: Apache-2.0
// The ReducedMap, its border and the two EdgeMaps.
#include "lines/evidence_maps.h"

#include <gtest/gtest.h>

#include <random>

#include "line_fixtures.h"

namespace ostrel::engine {
namespace {

using testing::Position;
using testing::Positions;
using testing::SetPositions;

// The three planes one run of the map stage leaves. They are kept apart from any EngineState, and
// no tracing runs on them, so the TransitionMap is exactly as the builder made it.
struct Maps {
  BitPlane reduced, transitions, topEdges;
};

// The map stage alone: ReducedMap with its border cleared, then both EdgeMaps.
Maps BuildMaps(const MonoImage& image, std::int32_t threshold) {
  const BitPlane work = ostrel::testing::ToPlane(image);
  AllocationGuard guard;
  Maps maps;
  EXPECT_TRUE(BuildReducedMap(work, threshold, maps.reduced, guard));
  // The border is cleared before the EdgeMaps are built. Bars in the top three or bottom three
  // rows therefore leave no edges, as InTheTopRows and InTheLastRows expect.
  ClearReducedMapBorder(maps.reduced);
  EXPECT_TRUE(BuildEdgeMap(maps.reduced, EdgeMapKind::kTransition, maps.transitions, guard));
  EXPECT_TRUE(BuildEdgeMap(maps.reduced, EdgeMapKind::kTopEdge, maps.topEdges, guard));
  return maps;
}

// 256 pixels make 32 bytes per image row, so the maps have columns 0 .. 31; AtTheRightEnd ends on
// the last of them.
constexpr std::int32_t kWidth = 256;  // stride 32: map columns 0 .. 31
constexpr std::int32_t kHeight = 40;

// One bar of bytes set to `value` over byte columns c0 .. c1 and rows r0 .. r1, with the positions
// expected in each EdgeMap.
struct BarCase {
  const char* name;
  std::int32_t c0, r0, c1, r1;
  std::uint8_t value;
  std::int32_t threshold;
  std::vector<Position> transitions, topEdges;
};

class BarMaps : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarMaps, MarkTheRunsOfFullBytes) {
  const BarCase& bar = GetParam();
  MonoImage image = ostrel::testing::BlankImage(kWidth, kHeight);
  ostrel::testing::FillBytes(image, bar.c0, bar.r0, bar.c1, bar.r1, bar.value);
  const Maps maps = BuildMaps(image, bar.threshold);
  EXPECT_EQ(SetPositions(maps.transitions), bar.transitions);
  EXPECT_EQ(SetPositions(maps.topEdges), bar.topEdges);
}

// Rows 10 .. 12 give transitions on row 9, the row above the bar, and on row 12, its last row; the
// top edge is row 9 only. A bar from column 0 shows from column 1. The byte 0xFE, seven ink
// pixels, counts only once the threshold is down to seven.
INSTANTIATE_TEST_SUITE_P(
    Bars, BarMaps,
    ::testing::Values(
        BarCase{"Bar", 2, 10, 24, 12, 0xFF, 8, Positions({9, 12}, 2, 24), Positions({9}, 2, 24)},
        BarCase{"FromColumnZero", 0, 10, 24, 12, 0xFF, 8, Positions({9, 12}, 1, 24),
                Positions({9}, 1, 24)},
        BarCase{"InTheTopRows", 2, 0, 24, 2, 0xFF, 8, {}, {}},
        BarCase{"InTheLastRows", 2, kHeight - 3, 24, kHeight - 1, 0xFF, 8, {}, {}},
        BarCase{"JustBelowTheTopBorder", 2, 3, 5, 5, 0xFF, 8, Positions({2, 5}, 2, 5),
                Positions({2}, 2, 5)},
        BarCase{"JustAboveTheBottomBorder", 2, kHeight - 6, 5, kHeight - 4, 0xFF, 8,
                Positions({kHeight - 7, kHeight - 4}, 2, 5), Positions({kHeight - 7}, 2, 5)},
        BarCase{"OverTheBorders", 2, 0, 5, kHeight - 1, 0xFF, 8, Positions({2, kHeight - 4}, 2, 5),
                Positions({2}, 2, 5)},
        BarCase{"SevenInkPixels", 2, 10, 24, 12, 0xFE, 8, {}, {}},
        BarCase{"SevenInkPixelsAtThresholdSeven", 2, 10, 24, 12, 0xFE, 7, Positions({9, 12}, 2, 24),
                Positions({9}, 2, 24)},
        BarCase{"AtTheRightEnd", 28, 10, 31, 12, 0xFF, 8, Positions({9, 12}, 28, 31),
                Positions({9}, 28, 31)}),
    [](const ::testing::TestParamInfo<BarCase>& bar) { return std::string(bar.param.name); });

TEST(EvidenceMaps, HaveOneColumnPerImageByteAndRoomBeyondTheLast) {
  std::mt19937 random(7);
  // 64 pixels give 8 bytes per row, so each map has 8 columns and a stride of 2: one byte more
  // than 8 columns need, 2 * 30 = 60 bytes in all.
  MonoImage image = ostrel::testing::BlankImage(64, 30);  // stride 8
  for (auto& byte : image.bits) byte = random() % 2 ? 0xFF : static_cast<std::uint8_t>(random());
  const Maps maps = BuildMaps(image, 8);
  for (const BitPlane* map : {&maps.reduced, &maps.transitions, &maps.topEdges}) {
    EXPECT_EQ(map->width, 8);
    EXPECT_EQ(map->height, 30);
    EXPECT_EQ(map->stride, 2);
    EXPECT_EQ(map->byteCount, 60);
    // The spare byte 1 stays zero on every row of all three maps, whatever the image holds.
    for (std::int32_t r = 0; r < 30; ++r) EXPECT_EQ(ByteAt(*map, r, 1), 0) << "row " << r;
  }
  // Without this, the zero checks above would also pass on an image that produced no evidence at
  // all.
  EXPECT_FALSE(SetPositions(maps.transitions).empty());
}

TEST(EvidenceMaps, EvaluatePaddingBytesLikeAnyOther) {
  MonoImage image = ostrel::testing::BlankImage(20, 30);  // stride 4: byte 3 is padding only
  ostrel::testing::FillBytes(image, 1, 10, 3, 12);
  const Maps maps = BuildMaps(image, 8);
  // Byte 3 of a 20-pixel row holds only padding pixels, yet once filled it enters the ReducedMap
  // like bytes 1 and 2.
  EXPECT_EQ(SetPositions(maps.reduced), Positions({10, 11, 12}, 1, 3));
  EXPECT_EQ(SetPositions(maps.transitions), Positions({9, 12}, 1, 3));
}

TEST(EvidenceMaps, ImagesOfSixRowsOrFewerLeaveNoEvidence) {
  // Heights 0 .. 6 leave nothing once three top and three bottom rows are cleared. At height 0 the
  // fill covers rows 0 .. -1, that is, none.
  for (std::int32_t height = 0; height <= 7; ++height) {
    MonoImage image = ostrel::testing::BlankImage(64, height);
    ostrel::testing::FillBytes(image, 1, 0, 6, height - 1);
    const Maps maps = BuildMaps(image, 8);
    EXPECT_TRUE(SetPositions(maps.reduced).empty() == (height <= 6)) << "height " << height;
    EXPECT_TRUE(SetPositions(maps.transitions).empty() == (height <= 6)) << "height " << height;
  }
  // Seven rows: only row 3 survives the border, and both of its transitions show.
  MonoImage image = ostrel::testing::BlankImage(64, 7);
  ostrel::testing::FillBytes(image, 1, 0, 6, 6);
  EXPECT_EQ(SetPositions(BuildMaps(image, 8).transitions), Positions({2, 3}, 1, 6));
}

TEST(EvidenceMaps, BuildLineEvidenceLeavesALinesMapsInTheState) {
  MonoImage image = ostrel::testing::BlankImage(kWidth, kHeight);
  ostrel::testing::FillBytes(image, 2, 10, 24, 12);
  // Detect runs the whole stage, tracing included, with the detection parameters; a plain bar's
  // transition bits come through it unchanged.
  auto state = testing::Detect(image);
  EXPECT_EQ(SetPositions(state->transitionMap), Positions({9, 12}, 2, 24));
  EXPECT_EQ(SetPositions(state->topEdgeMap), Positions({9}, 2, 24));

  // A second run on the same state replaces the maps and the list.
  const BitPlane blank = ostrel::testing::ToPlane(ostrel::testing::BlankImage(kWidth, 20));
  // The blank plane has 20 rows, not 40, so the height check shows the maps were rebuilt rather
  // than kept.
  EXPECT_TRUE(testing::BuildLineEvidence(*state, blank));
  EXPECT_EQ(state->transitionMap.height, 20);
  EXPECT_TRUE(SetPositions(state->transitionMap).empty());
  // The blank page holds no line, so the list left by the first run is gone.
  EXPECT_EQ(state->segmentList, nullptr);
}

TEST(EvidenceMaps, TheCppApiReportsTheMapsOfTheRun) {
  MonoImage image = ostrel::testing::BlankImage(kWidth, kHeight);
  ostrel::testing::FillBytes(image, 2, 10, 24, 12);
  const RemovalOutcome outcome = RemoveBoxes(image);
  ASSERT_EQ(outcome.status, Status::kOk);
  auto state = testing::Detect(image);
  // The public API and a separate Detect run on the same image give identical map bits.
  EXPECT_EQ(outcome.report.transitionMap.bits, state->transitionMap.pixels);
  EXPECT_EQ(outcome.report.topEdgeMap.bits, state->topEdgeMap.pixels);
  EXPECT_EQ(outcome.report.transitionMap.width, 32);
  // 32 columns for 256 pixels and a stride of 5 = 32 / 8 + 1 bytes: the same one spare byte as
  // above.
  EXPECT_EQ(outcome.report.transitionMap.stride, 5);
  // Bit takes the column, then the row; column 2, row 9 is the row above the bar.
  EXPECT_TRUE(outcome.report.transitionMap.Bit(2, 9));
  // Row 12 carries a transition but no top edge.
  EXPECT_FALSE(outcome.report.topEdgeMap.Bit(2, 12));
}

// Allocation requests of a run: ReducedMap, TransitionMap, TopEdgeMap, then
// the working copy of tracing.
TEST(EvidenceMaps, AMapThatCannotBeMadeStopsTheStage) {
  MonoImage image = ostrel::testing::BlankImage(kWidth, kHeight);
  ostrel::testing::FillBytes(image, 2, 10, 24, 12);  // a line
  ostrel::testing::FillBytes(image, 5, 20, 6, 21);   // a lone block tracing would drop
  // The expected TransitionMap with no tracing applied, still holding the lone block's bits.
  const std::vector<Position> untraced = SetPositions(BuildMaps(image, 8).transitions);
  const BitPlane work = ostrel::testing::ToPlane(image);
  // Going by the comment above, the guard refuses the request with this number, counted from 1, so
  // each pass stops the run one allocation later.
  for (std::int64_t refused = 1; refused <= 4; ++refused) {
    SCOPED_TRACE(refused);
    EngineState state(DetectionParams(), AllocationGuard(refused));
    // Only a refused tracing copy (request 4) still lets the stage return true. It then keeps the
    // untraced TransitionMap and lists no segments.
    EXPECT_EQ(testing::BuildLineEvidence(state, work), refused > 3);
    EXPECT_EQ(state.transitionMap.empty(), refused <= 2);
    EXPECT_EQ(state.topEdgeMap.empty(), refused <= 3);
    EXPECT_EQ(state.segmentList, nullptr);
    // From request 3 on, the TransitionMap was built but tracing never ran, so it equals the
    // untraced map.
    if (refused >= 3) {
      EXPECT_EQ(SetPositions(state.transitionMap), untraced);
    }
  }
}

// The word-at-a-time builders against the plain ones on random images.
TEST(EvidenceMaps, FastBuildersMatchThePlainOnes) {
  std::mt19937 random(12345);
  // Strides range from 4 to 312 bytes, and not all of them are multiples of eight.
  for (std::int32_t stride : {4, 8, 12, 16, 20, 36, 40, 64, 68, 76, 92, 136, 312}) {
    for (int round = 0; round < 4; ++round) {
      // Heights 0 .. 39, so an empty plane is included.
      const auto height = static_cast<std::int32_t>(random() % 40);
      BitPlane work;
      AllocationGuard guard;
      // The work plane is exactly 8 * stride pixels wide, so no byte is padding.
      ASSERT_TRUE(AllocatePlane(work, 8 * stride, height, stride, guard));
      for (auto& byte : work.pixels) {
        const auto pick = random() % 10;
        // Four bytes in ten are empty, three full and three random.
        byte = pick < 4 ? 0 : pick < 7 ? 0xFF : static_cast<std::uint8_t>(random());
      }
      // Some rows with one full byte only, as most rows of a page hold none.
      for (std::int32_t r = 0; r < height; r += 2) {
        for (std::int32_t c = 0; c < stride; ++c) ByteAt(work, r, c) = 0;
        ByteAt(work, r, static_cast<std::int32_t>(random() % stride)) = 0xFF;
      }
      // Thresholds -1 to 9 go past both ends of the 0 .. 8 ink pixels a byte can hold.
      for (std::int32_t threshold = -1; threshold <= 9; ++threshold) {
        BitPlane fast, plain;
        ASSERT_TRUE(BuildReducedMap(work, threshold, fast, guard));
        ASSERT_TRUE(BuildReducedMapPlain(work, threshold, plain, guard));
        ASSERT_EQ(fast.pixels, plain.pixels) << "stride " << stride << " threshold " << threshold;
        EXPECT_EQ(fast.stride, plain.stride);
        // One map column per work byte.
        EXPECT_EQ(fast.width, stride);
      }
      BitPlane reduced;
      // No border clearing here, so the two edge builders are compared on bits in every row.
      ASSERT_TRUE(BuildReducedMap(work, 5, reduced, guard));
      for (EdgeMapKind kind : {EdgeMapKind::kTransition, EdgeMapKind::kTopEdge}) {
        BitPlane fast, plain;
        ASSERT_TRUE(BuildEdgeMap(reduced, kind, fast, guard));
        ASSERT_TRUE(BuildEdgeMapPlain(reduced, kind, plain, guard));
        ASSERT_EQ(fast.pixels, plain.pixels) << "stride " << stride;
      }
    }
  }
}

}  // namespace
}  // namespace ostrel::engine
