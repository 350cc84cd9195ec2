// SPDX-License-Identifier: Apache-2.0
// The word-skipping scan of tracing against the plain reference, on
// random maps and random images.
#include <gtest/gtest.h>

#include <random>

#include "line_fixtures.h"
#include "lines/evidence_maps.h"
#include "lines/segment_tracing.h"

namespace ostrel::engine {
namespace {

using testing::Position;

std::vector<Position> ScanAll(const BitPlane& plane, ScanMode mode) {
  std::vector<Position> found;
  std::int32_t r = 0, c = 0;
  while (NextSetPosition(plane, mode, r, c)) {
    found.emplace_back(r, c);
    ++c;
  }
  return found;
}

TEST(ScanEquivalence, BothScansVisitTheSamePositions) {
  std::mt19937 random(99);
  for (int round = 0; round < 300; ++round) {
    const auto width = static_cast<std::int32_t>(random() % 90);
    const std::int32_t stride = width / 8 + 1 + static_cast<std::int32_t>(random() % 3);
    const auto height = static_cast<std::int32_t>(random() % 30);
    BitPlane plane;
    AllocationGuard guard;
    ASSERT_TRUE(AllocatePlane(plane, width, height, stride, guard));
    const auto density = random() % 200 + 1;  // bits per 10000
    for (std::int32_t r = 0; r < height; ++r) {
      for (std::int32_t c = 0; c < 8 * stride; ++c) {  // beyond `width` too
        if (random() % 10000 < density) SetBit(plane, c, r);
      }
    }
    ASSERT_EQ(ScanAll(plane, ScanMode::kWordSkipping), ScanAll(plane, ScanMode::kPlain))
        << "width " << width << " stride " << stride << " height " << height;
  }
}

TEST(ScanEquivalence, NonEmptyBytesEqualsTheByteByByteTest) {
  std::mt19937 random(41);
  std::vector<std::uint8_t> bytes(64);
  for (int round = 0; round < 2000; ++round) {
    const auto density = random() % 8;  // of eight bytes, set ones
    for (auto& byte : bytes) {
      byte = random() % 8 < density ? static_cast<std::uint8_t>(1u << (random() % 8)) : 0;
    }
    const auto count = static_cast<std::int32_t>(random() % 65);
    ASSERT_EQ(NonEmptyBytes(bytes.data(), count), NonEmptyBytesPlain(bytes.data(), count))
        << "count " << count << " round " << round;
  }
}

// Random strokes and blocks of full and nearly full bytes, some of them line-like.
MonoImage RandomPage(std::mt19937& random, std::int32_t width, std::int32_t height) {
  MonoImage image = ostrel::testing::BlankImage(width, height);
  const std::int32_t columns = image.stride;
  const int shapes = static_cast<int>(random() % 40);
  for (int s = 0; s < shapes; ++s) {
    const auto c0 = static_cast<std::int32_t>(random() % columns);
    const auto r0 = static_cast<std::int32_t>(random() % height);
    const auto c1 = std::min(columns - 1, c0 + static_cast<std::int32_t>(random() % 30));
    const auto r1 = std::min(height - 1, r0 + static_cast<std::int32_t>(random() % 20));
    const std::uint8_t value = random() % 4 ? 0xFF : static_cast<std::uint8_t>(random());
    ostrel::testing::FillBytes(image, c0, r0, c1, r1, value);
  }
  // Skewed lines: bands of full bytes whose rows step up or down by one
  // (now and then by two) from one byte column to the next.
  const int skewed = static_cast<int>(random() % 8);
  for (int s = 0; s < skewed; ++s) {
    auto r = static_cast<std::int32_t>(random() % height);
    const auto thickness = static_cast<std::int32_t>(1 + random() % 5);
    const auto c0 = static_cast<std::int32_t>(random() % columns);
    const auto c1 = std::min(columns - 1, c0 + static_cast<std::int32_t>(random() % 80));
    for (std::int32_t c = c0; c <= c1; ++c) {
      const auto step = random() % 12;
      if (step == 0) r -= 1 + static_cast<std::int32_t>(random() % 2);
      if (step == 1) r += 1 + static_cast<std::int32_t>(random() % 2);
      if (r < 0 || r >= height) break;
      ostrel::testing::FillBytes(image, c, r, c, std::min(height - 1, r + thickness - 1));
    }
  }
  for (int speck = 0; speck < 200; ++speck) {
    image.bits[random() % image.bits.size()] = random() % 2 ? 0xFF : 0x7F;
  }
  return image;
}

std::unique_ptr<EngineState> TraceWith(const MonoImage& image, const EngineParams& params,
                                       ScanMode mode) {
  auto state = std::make_unique<EngineState>(params);
  const BitPlane work = ostrel::testing::ToPlane(image);
  BitPlane reduced;
  EXPECT_TRUE(BuildReducedMap(work, params.densityThreshold, reduced, state->allocation));
  ClearReducedMapBorder(reduced);
  EXPECT_TRUE(
      BuildEdgeMap(reduced, EdgeMapKind::kTransition, state->transitionMap, state->allocation));
  testing::TraceLineSegments(*state, work, mode);
  return state;
}

TEST(ScanEquivalence, TracingGivesTheSameResultWithEitherScan) {
  std::mt19937 random(2024);
  std::size_t linesSeen = 0;
  for (int round = 0; round < 120; ++round) {
    const auto width = static_cast<std::int32_t>(32 + random() % 400);
    const auto height = static_cast<std::int32_t>(7 + random() % 120);
    const MonoImage image = RandomPage(random, width, height);
    EngineParams params = DetectionParams();
    params.touchLength = static_cast<std::int32_t>(random() % 4);
    params.minLineLength = static_cast<std::int32_t>(1 + random() % 4);
    params.recordShortPieces = static_cast<std::int32_t>(random() % 2);
    params.densityThreshold = static_cast<std::int32_t>(7 + random() % 3);
    auto fast = TraceWith(image, params, ScanMode::kWordSkipping);
    auto plain = TraceWith(image, params, ScanMode::kPlain);
    const std::vector<LineInfo> lines = testing::Lines(fast->segmentList);
    ASSERT_EQ(lines, testing::Lines(plain->segmentList)) << "round " << round;
    ASSERT_EQ(fast->transitionMap.pixels, plain->transitionMap.pixels) << "round " << round;
    // The whole stage, which takes the runs of a full-byte map as full.
    const auto stage = testing::Detect(image, params);
    ASSERT_EQ(testing::Lines(stage->segmentList), lines) << "round " << round;
    ASSERT_EQ(stage->transitionMap.pixels, plain->transitionMap.pixels) << "round " << round;
    linesSeen += lines.size();
  }
  EXPECT_GT(linesSeen, 100u);  // the pages do hold lines
}

// Maps that break every promise of the map builders (bits in column 0, in
// the border rows, beyond the width, runs without a bottom) and a WorkImage
// of another size: tracing stays inside its planes and both modes agree.
TEST(ScanEquivalence, HandMadeMapsAreTracedInsideThePlanes) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    const auto width = static_cast<std::int32_t>(random() % 100);
    const auto height = static_cast<std::int32_t>(1 + random() % 25);
    EngineParams params = DetectionParams();
    params.touchLength = static_cast<std::int32_t>(random() % 4);
    params.minLineLength = static_cast<std::int32_t>(1 + random() % 3);
    params.maxRunHeight = static_cast<std::int32_t>(random() % 7);  // tall runs dropped too
    const BitPlane work =
        ostrel::testing::ToPlane(RandomPage(random, 8 * static_cast<std::int32_t>(1 + random() % 8),
                                            static_cast<std::int32_t>(1 + random() % 30)));
    BitPlane map;
    AllocationGuard guard;
    ASSERT_TRUE(AllocatePlane(map, width, height, width / 8 + 1, guard));
    // Every other round with whole set bytes among the random ones: long
    // stretches on one row that branch and cross.
    const bool stretches = round % 2 == 1;
    for (auto& byte : map.pixels) {
      byte = stretches && random() % 3 == 0 ? 0xFF : static_cast<std::uint8_t>(random() & random());
    }
    EngineState fast(params), plain(params);
    fast.transitionMap = map;
    plain.transitionMap = map;
    testing::TraceLineSegments(fast, work, ScanMode::kWordSkipping);
    testing::TraceLineSegments(plain, work, ScanMode::kPlain);
    ASSERT_EQ(testing::Lines(fast.segmentList), testing::Lines(plain.segmentList)) << round;
    ASSERT_EQ(fast.transitionMap.pixels, plain.transitionMap.pixels) << round;
  }
}

}  // namespace
}  // namespace ostrel::engine
