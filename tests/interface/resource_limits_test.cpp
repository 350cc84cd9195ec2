// SPDX-License-Identifier: Apache-2.0
// Resource limits: declared sizes far beyond the block are refused before
// anything is allocated, and a run that is refused memory at any point of
// any stage ends cleanly, without adding ink or leaving a block behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "interface/session.h"
#include "ostrel/ostrel.h"
#include "pipelines/classic_pipeline.h"
#include "support/drawing.h"

namespace ostrel {
namespace {

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

struct DeclaredSize {
  const char* name;
  std::int32_t width;
  std::int32_t height;
};

class HugeDeclaredSize : public ::testing::TestWithParam<DeclaredSize> {};

// A valid 1-bit header claiming the size, followed by one small row's worth of bytes.
GMEM_HANDLE HeaderOnlyDib(std::int32_t width, std::int32_t height) {
  // 48 bytes of header and palette, then 64 bytes, one small row's worth of pixel data. Any
  // declared size needing more than that cannot fit in the block.
  GMEM_HANDLE dib = gmem_alloc(48 + 64);
  auto* p = static_cast<std::uint8_t*>(gmem_lock(dib));
  auto put32 = [&](int offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(width));
  put32(8, static_cast<std::uint32_t>(height));
  p[12] = p[14] = 1;
  put32(32, 2);
  // Sets the first palette entry to white; the second entry is left as allocated.
  p[40] = p[41] = p[42] = 255;
  gmem_unlock(dib);
  return dib;
}

// The test checks both the internal RunSession entry and the exported OSR_Run, so each must refuse
// before allocating.
TEST_P(HugeDeclaredSize, IsRefusedWithCodeTwoBeforeAnyAllocation) {
  const std::size_t liveAtStart = gmem_live_blocks();
  GMEM_HANDLE input = HeaderOnlyDib(GetParam().width, GetParam().height);
  OSR_Session session;
  std::int64_t requests = -1;
  EXPECT_EQ(interface::RunSession(session, input, 0, &requests), OSR_BAD_INPUT);
  // requests counts allocation requests, so 0 means nothing was asked for.
  EXPECT_EQ(requests, 0) << "memory was requested for a block that cannot hold the image";
  EXPECT_EQ(session.sourceBitmap, nullptr);
  EXPECT_EQ(session.resultImage, nullptr);

  OSR_Session* exported = OSR_Init();
  EXPECT_EQ(OSR_Run(exported, input, nullptr), OSR_BAD_INPUT);
  EXPECT_EQ(OSR_GetRemoveBoxesImage(exported), nullptr);
  OSR_Done(exported);
  // A return of -1 from gmem_unlock means the block was not still locked by the run.
  EXPECT_EQ(gmem_unlock(input), -1) << "the input was left locked";
  gmem_free(input);
  EXPECT_EQ(gmem_live_blocks(), liveAtStart);
}

// OneRowTooMany is 512 pixels at 1 bit, which is 64 bytes a row; two rows need 128 bytes, but only
// 64 follow the header. RowsOverflowingInt32 has rows of 268435456 bytes, and eight of them total
// 2^31 bytes, one past the int32 maximum. HalfAGigabyte is 65536 × 65536 bits, which is 512 MiB.
INSTANTIATE_TEST_SUITE_P(NearThe32BitLimit, HugeDeclaredSize,
                         ::testing::Values(DeclaredSize{"WidestRow", kMaxInt, 1},
                                           DeclaredSize{"TallestColumn", 1, kMaxInt},
                                           DeclaredSize{"BothHuge", kMaxInt, kMaxInt},
                                           DeclaredSize{"BothHugeNegative", -kMaxInt, -kMaxInt},
                                           DeclaredSize{"RowsOverflowingInt32", kMaxInt, 8},
                                           DeclaredSize{"HalfAGigabyte", 65536, 65536},
                                           DeclaredSize{"OneRowTooMany", 512, 2}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Two rows of boxes with crossing strokes: every stage allocates something.
MonoImage BusyPage() {
  // A default row of boxes plus a second row of eight. The filled rectangles act as strokes that
  // cross the boxes.
  MonoImage page = testing::BlankImage(330, 240);
  testing::DrawBoxRow(page, testing::BoxRowSpec{});
  testing::DrawBoxRow(page, testing::BoxRowSpec{.x = 20,
                                                .y = 140,
                                                .boxes = 8,
                                                .boxWidth = 35,
                                                .boxHeight = 40,
                                                .thickness = 2,
                                                .wallWidth = 2});
  testing::FillRect(page, 62, 20, 63, 110);
  testing::FillRect(page, 100, 150, 102, 200);
  return page;
}

// Runs the engine on `page` with the given guard; the bitmap afterwards.
struct EngineRun {
  // code is what ProcessMonoBitmap returned, requests the number of allocations the guard saw, and
  // pixels the bitmap after the run.
  int code = 0;
  std::int64_t requests = 0;
  std::vector<std::uint8_t> pixels;
};
// The page's bits are copied into the bitmap, so the caller's page stays intact for comparison
// afterwards.
EngineRun RunEngine(const MonoImage& page, engine::AllocationGuard guard) {
  engine::EngineState state(engine::kDefaultEngineParams, guard);
  engine::MonoBitmap bitmap;
  bitmap.width = page.width;
  bitmap.height = page.height;
  bitmap.stride = page.stride;
  bitmap.pixels = page.bits;
  EngineRun run;
  run.code = engine::ProcessMonoBitmap(bitmap, state);
  run.requests = state.allocation.requests();
  run.pixels = bitmap.pixels;
  return run;
}

// A run with a default guard first gives the number of requests and shows that the run changes
// pixels. Then request n is refused for every n, once alone and once together with every request
// after it.
TEST(AllocationRefusals, AtEveryPointOfTheRunEndCleanlyWithoutAddingInk) {
  const MonoImage page = BusyPage();
  const EngineRun full = RunEngine(page, engine::AllocationGuard());
  ASSERT_EQ(full.code, 0);
  ASSERT_NE(full.pixels, page.bits) << "the page must give every stage work";
  ASSERT_GT(full.requests, 3);

  for (const bool refuseAllLater : {false, true}) {
    for (std::int64_t n = 1; n <= full.requests; ++n) {
      const EngineRun run = RunEngine(page, engine::AllocationGuard(n, refuseAllLater));
      SCOPED_TRACE(::testing::Message()
                   << "refusing request " << n << (refuseAllLater ? " on" : ""));
      // Refusing the first request leaves the run without its WorkImage. It returns 1 and the
      // bitmap is untouched.
      if (n == 1) {
        EXPECT_EQ(run.code, 1) << "no WorkImage: the run reports the shortage";
        EXPECT_EQ(run.pixels, page.bits);
        continue;
      }
      EXPECT_EQ(run.code, 0) << "a stage short of memory hands on less and the run goes on";
      std::int64_t added = 0;
      for (std::size_t i = 0; i < page.bits.size(); ++i) {
        // Counts the bytes that have a bit set that the source byte lacks.
        added += (run.pixels[i] & ~page.bits[i]) != 0;
      }
      EXPECT_EQ(added, 0) << "bytes with ink that the page did not have";
    }
  }
}

// The first run only counts requests, and its result is freed. Each later run refuses request n
// and may fail in one of three ways. A result block must exist exactly when the code is OSR_OK.
TEST(AllocationRefusals, ThroughTheExportsLeaveNoBlockBehind) {
  const std::size_t liveAtStart = gmem_live_blocks();
  // Ink is stored as 0 bits in this input.
  GMEM_HANDLE input = testing::MakeDib(BusyPage(), /*inkIsZero=*/true);
  OSR_Session session;
  std::int64_t requests = 0;
  ASSERT_EQ(interface::RunSession(session, input, 0, &requests), OSR_OK);
  gmem_free(session.resultImage);
  for (std::int64_t n = 1; n <= requests; ++n) {
    const std::int32_t code = interface::RunSession(session, input, n);
    EXPECT_TRUE(code == OSR_OK || code == OSR_NO_MEMORY || code == OSR_BAD_INPUT) << n;
    EXPECT_EQ(session.resultImage != nullptr, code == OSR_OK) << n;
    if (session.resultImage) gmem_free(session.resultImage);
    // The result is cleared so the next RunSession starts with no result pending.
    session.resultImage = nullptr;
  }
  EXPECT_EQ(gmem_unlock(input), -1);
  gmem_free(input);
  EXPECT_EQ(gmem_live_blocks(), liveAtStart);
}

}  // namespace
}  // namespace ostrel
