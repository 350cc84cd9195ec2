// SPDX-License-Identifier: Apache-2.0
// Runs on one thread reuse the memory of the runs before them: a run's result
// must not depend on what earlier runs left in that memory.
#include <gtest/gtest.h>

#include <thread>

#include "engine/buffer_cache.h"
#include "interface/session.h"
#include "ostrel/ostrel.h"
#include "ostrel/ostrel.hpp"
#include "support/drawing.h"

namespace ostrel {
namespace {

// Large enough that the page, its bitmaps and its maps are all cached.
constexpr std::int32_t kWidth = 4096;
constexpr std::int32_t kHeight = 2048;

MonoImage FormPage() {
  MonoImage page = testing::BlankImage(kWidth, kHeight);
  for (std::int32_t row = 0; row < 8; ++row) {
    testing::BoxRowSpec spec;
    spec.x = 100 + 13 * row;
    spec.y = 60 + 240 * row;
    spec.boxes = 20;
    spec.boxWidth = 90;
    spec.boxHeight = 100;
    spec.thickness = 3 + row % 3;
    testing::DrawBoxRow(page, spec);
    testing::FillRect(page, spec.x + 40, spec.y - 10, spec.x + 42,
                      spec.y + 110);  // a crossing stroke
  }
  return page;
}

// Ink everywhere but a few lines: every plane and map of its run fills up.
MonoImage InkedPage() {
  MonoImage page = testing::BlankImage(kWidth, kHeight);
  testing::FillRect(page, 0, 0, kWidth - 1, kHeight - 1);
  for (std::int32_t y = 50; y < kHeight; y += 200)
    testing::FillRect(page, 0, y, kWidth - 1, y + 40, false);
  return page;
}

// A run as OSR_Run makes it, in a fresh session, with this program's copy of
// the engine (whose cache the test can see).
MonoImage RunInFreshSession(const MonoImage& page) {
  GMEM_HANDLE dib = testing::MakeDib(page);
  MonoImage cleaned;
  {
    OSR_Session session;
    EXPECT_EQ(interface::RunSession(session, dib), OSR_OK);
    cleaned = testing::ReadDib(session.resultImage);
    gmem_free(session.resultImage);
  }
  gmem_free(dib);
  return cleaned;
}

TEST(RunReuse, ARunAfterAnInkedPageGivesTheResultOfAFreshThread) {
  const MonoImage form = FormPage();
  MonoImage fresh;
  std::thread([&] { fresh = RunInFreshSession(form); }).join();
  ASSERT_NE(fresh, form) << "the page must have boxes to erase";

  MonoImage afterInk;
  std::size_t cached = 0;
  std::thread([&] {
    RunInFreshSession(InkedPage());
    cached = engine::CachedBytesOfThisThread();
    afterInk = RunInFreshSession(form);
  }).join();
  EXPECT_GT(cached, 0u) << "the second run should reuse the first run's buffers";
  EXPECT_EQ(afterInk, fresh);
}

// What the run found, not only what it erased: stale map bits would add lines.
void ExpectSameFindings(const RemovalOutcome& actual, const RemovalOutcome& expected) {
  ASSERT_EQ(actual.status, Status::kOk);
  EXPECT_EQ(actual.image, expected.image);
  EXPECT_EQ(actual.report.lines, expected.report.lines);
  EXPECT_EQ(actual.report.rows, expected.report.rows);
  EXPECT_EQ(actual.report.transitionMap, expected.report.transitionMap);
  EXPECT_EQ(actual.report.topEdgeMap, expected.report.topEdgeMap);
  EXPECT_EQ(actual.report.erasedPixels, expected.report.erasedPixels);
}

TEST(RunReuse, TheReportAfterAnInkedPageIsTheReportOfAFreshThread) {
  const MonoImage form = FormPage();
  RemovalOutcome fresh;
  std::thread([&] { fresh = RemoveBoxes(form); }).join();
  ASSERT_FALSE(fresh.report.rows.empty());
  for (const bool withMaps : {true, false}) {
    RemovalOptions options;
    options.reportEvidenceMaps = withMaps;
    RemovalOutcome expected = fresh;
    if (!withMaps) expected.report.transitionMap = expected.report.topEdgeMap = {};
    std::thread([&] {
      RemoveBoxes(InkedPage(), options);
      ExpectSameFindings(RemoveBoxes(form, options), expected);
    }).join();
  }
}

}  // namespace
}  // namespace ostrel
