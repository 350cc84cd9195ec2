// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "pipelines/classic_pipeline.h"
#include "support/drawing.h"

namespace ostrel::engine {
namespace {

// Whatever values the run works with, maxRunHeight and minLineLength read back their defaults of 6
// and 8 afterwards.
TEST(Pipeline, RestoresTheDetectionParametersAfterARun) {
  MonoImage image = testing::BlankImage(200, 100);
  testing::DrawBoxRow(image, {});
  EngineState state;
  BitPlane work = testing::ToPlane(image);
  RunRemovalPipeline(state, work);
  std::int32_t v = 0;
  GetEngineParam(state.params, kMaxRunHeight, 4, &v);
  EXPECT_EQ(v, 6);
  GetEngineParam(state.params, kMinLineLength, 4, &v);
  EXPECT_EQ(v, 8);
}

// The guard refuses the first request, so the work image cannot be made. ProcessMonoBitmap returns
// 1, the 10 × 4 = 40 bytes keep their 0xA5 fill, and neither a segment list nor a transition map
// is left behind.
TEST(Pipeline, WorkImageFailureReturnsOneAndLeavesTheBitmap) {
  AllocationGuard guard;
  auto bitmap = CreateMonoBitmap(10, 32, 4, 1, guard);
  ASSERT_TRUE(bitmap);
  bitmap->pixels.assign(bitmap->pixels.size(), 0xA5);
  EngineState state(kDefaultEngineParams, AllocationGuard(1));
  EXPECT_EQ(ProcessMonoBitmap(*bitmap, state), 1);
  EXPECT_EQ(bitmap->pixels, std::vector<std::uint8_t>(40, 0xA5));
  EXPECT_EQ(state.segmentList, nullptr);
  EXPECT_TRUE(state.transitionMap.empty());
}

// The list is a group with two members plus a second group, so the reset has to clear both the
// member chain and the next chain. A second reset on the already empty state must pass.
TEST(Pipeline, ResetReleasesListsAndMaps) {
  EngineState state;
  LineSegment* group = state.records.NewSegment();
  group->members = state.records.NewSegment();
  group->members->next = state.records.NewSegment();
  group->next = state.records.NewSegment();
  state.segmentList = group;
  AllocatePlane(state.transitionMap, 4, 8, 1, state.allocation);
  AllocatePlane(state.topEdgeMap, 4, 8, 1, state.allocation);
  ResetEngineState(state);
  EXPECT_EQ(state.segmentList, nullptr);
  EXPECT_TRUE(state.transitionMap.empty());
  EXPECT_TRUE(state.topEdgeMap.empty());
  ResetEngineState(state);  // already empty: not an error
}

// A vertical stroke and a blob make no row of boxes, so the image must come back identical, with
// no rows and nothing erased.
TEST(Pipeline, ImageWithoutLinesComesBackUnchanged) {
  MonoImage image = testing::BlankImage(300, 120);
  testing::FillRect(image, 50, 10, 52, 100);   // a vertical stroke
  testing::FillRect(image, 100, 30, 130, 60);  // a blob
  RemovalOutcome outcome = RemoveBoxes(image);
  ASSERT_EQ(outcome.status, Status::kOk);
  EXPECT_EQ(outcome.image, image);
  EXPECT_TRUE(outcome.report.rows.empty());
  EXPECT_EQ(outcome.report.erasedPixels, 0);
}

}  // namespace
}  // namespace ostrel::engine
