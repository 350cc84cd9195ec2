// SPDX-License-Identifier: Apache-2.0
// Removals from two threads at once, each on its own session (or its own
// C++ API call), give exactly the results of the same removals made one
// after another: every run owns its engine state and its working parameters.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "ostrel/ostrel.h"
#include "ostrel/ostrel.hpp"
#include "support/drawing.h"

namespace ostrel {
namespace {

using testing::BoxRowSpec;
using testing::DrawBoxRow;
using testing::FillRect;
using testing::MakeDib;

constexpr int kThreads = 2;
constexpr int kRounds = 20;

void AddNoise(MonoImage& page, double density, unsigned seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution ink(density);
  for (std::int32_t y = 0; y < page.height; ++y)
    for (std::int32_t x = 0; x < page.width; ++x)
      if (ink(random)) page.SetInk(x, y, true);
}

// Pages that differ in size, content and in how much the engine finds.
std::vector<MonoImage> VariedPages() {
  std::vector<MonoImage> pages;
  MonoImage one = testing::BlankImage(320, 140);
  DrawBoxRow(one, BoxRowSpec{});
  pages.push_back(one);

  MonoImage crossed = one;
  FillRect(crossed, 62, 20, 63, 110);   // a stroke through both lines
  FillRect(crossed, 100, 45, 130, 47);  // a bar inside a box
  FillRect(crossed, 181, 30, 181, 60);  // one pixel wide, through the top line
  pages.push_back(crossed);

  MonoImage two = testing::BlankImage(361, 260);
  DrawBoxRow(two, BoxRowSpec{.x = 20, .y = 20, .boxes = 4, .boxWidth = 60, .boxHeight = 40});
  DrawBoxRow(two, BoxRowSpec{.x = 24,
                             .y = 130,
                             .boxes = 8,
                             .boxWidth = 30,
                             .boxHeight = 35,
                             .thickness = 2,
                             .wallWidth = 2});
  pages.push_back(two);

  MonoImage noisy = testing::BlankImage(257, 120);
  DrawBoxRow(noisy, BoxRowSpec{.x = 10,
                               .y = 30,
                               .boxes = 5,
                               .boxWidth = 44,
                               .boxHeight = 45,
                               .thickness = 1,
                               .wallWidth = 1});
  AddNoise(noisy, 0.04, 7);
  pages.push_back(noisy);

  MonoImage lines = testing::BlankImage(300, 90);
  FillRect(lines, 10, 20, 290, 22);
  for (std::int32_t x = 10; x < 290; x += 24) FillRect(lines, x, 60, x + 15, 61);
  pages.push_back(lines);

  MonoImage odd = testing::BlankImage(203, 97);
  AddNoise(odd, 0.3, 11);
  pages.push_back(odd);
  return pages;
}

std::vector<std::uint8_t> BlockBytes(GMEM_HANDLE block) {
  const auto* p = static_cast<const std::uint8_t*>(gmem_lock(block));
  std::vector<std::uint8_t> bytes(p, p + gmem_size(block));
  gmem_unlock(block);
  return bytes;
}

// The whole result block of one run, or nothing when the run failed.
std::vector<std::uint8_t> RunOnce(OSR_Session* session, GMEM_HANDLE input) {
  if (OSR_Run(session, input, nullptr) != OSR_OK) return {};
  GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
  std::vector<std::uint8_t> bytes = BlockBytes(result);
  OSR_DestroyRemoveBoxesImage(result);
  return bytes;
}

// Starts `body(threadIndex)` on kThreads threads released at the same moment.
template <typename Body>
void RunTogether(Body body) {
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      body(t);
    });
  }
  for (auto& thread : threads) thread.join();
}

TEST(TwoThreads, SessionsOnTwoThreadsGiveTheSingleThreadedResults) {
  const std::size_t liveAtStart = gmem_live_blocks();
  const std::vector<MonoImage> pages = VariedPages();
  std::vector<GMEM_HANDLE> inputs;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Alternate palettes and row orders so both reading paths run in parallel.
    inputs.push_back(MakeDib(pages[i], /*inkIsZero=*/i % 2 == 1, /*topDown=*/i % 3 == 2));
  }

  std::vector<std::vector<std::uint8_t>> expected;
  {
    OSR_Session* session = OSR_Init();
    for (GMEM_HANDLE input : inputs) expected.push_back(RunOnce(session, input));
    OSR_Done(session);
  }
  int pagesWithErasure = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ASSERT_EQ(expected[i].size(), 48 + pages[i].bits.size()) << "page " << i;
    pagesWithErasure +=
        std::memcmp(expected[i].data() + 48, pages[i].bits.data(), pages[i].bits.size()) != 0;
  }
  EXPECT_GE(pagesWithErasure, 3) << "the pages must give the engine real work";

  std::vector<int> mismatches(kThreads, 0);
  std::vector<int> firstMismatch(kThreads, -1);
  RunTogether([&](int t) {
    OSR_Session* session = OSR_Init();
    const int n = static_cast<int>(inputs.size());
    for (int round = 0; round < kRounds; ++round) {
      for (int k = 0; k < n; ++k) {
        // Each thread walks the pages in its own order, so different pages
        // and the same page both overlap in time.
        const int i = t == 0 ? (k + round) % n : (n - 1 - k + 2 * round) % n;
        if (RunOnce(session, inputs[static_cast<std::size_t>(i)]) !=
            expected[static_cast<std::size_t>(i)]) {
          if (mismatches[t]++ == 0) firstMismatch[t] = i;
        }
      }
    }
    OSR_Done(session);
  });
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(mismatches[t], 0) << "thread " << t << ", first on page " << firstMismatch[t];
  }
  for (GMEM_HANDLE input : inputs) gmem_free(input);
  EXPECT_EQ(gmem_live_blocks(), liveAtStart);
}

RemovalOptions NothingSelectedForErasure() {
  RemovalOptions options;
  for (std::int32_t code : {1, 2, 8, 16}) options.params.push_back({code, 0});
  return options;
}

bool SameOutcome(const RemovalOutcome& a, const RemovalOutcome& b) {
  return a.status == b.status && a.image == b.image && a.report.lines == b.report.lines &&
         a.report.rows == b.report.rows && a.report.erasedPixels == b.report.erasedPixels;
}

TEST(TwoThreads, ParametersOfOneRunNeverReachARunOnAnotherThread) {
  const std::vector<MonoImage> pages = VariedPages();
  const RemovalOptions keepLines = NothingSelectedForErasure();
  std::vector<RemovalOutcome> expectedDefault, expectedKeep;
  for (const MonoImage& page : pages) {
    expectedDefault.push_back(RemoveBoxes(page));
    expectedKeep.push_back(RemoveBoxes(page, keepLines));
  }
  // With no kind selected the lines stay, so the two settings differ on the box pages.
  EXPECT_NE(expectedDefault[0].image, expectedKeep[0].image);
  EXPECT_FALSE(expectedDefault[0].report.rows.empty());

  std::vector<int> mismatches(kThreads, 0);
  RunTogether([&](int t) {
    for (int round = 0; round < kRounds; ++round) {
      for (std::size_t i = 0; i < pages.size(); ++i) {
        const bool keep = (t + round) % 2 == 1;
        const RemovalOutcome outcome =
            keep ? RemoveBoxes(pages[i], keepLines) : RemoveBoxes(pages[i]);
        if (!SameOutcome(outcome, keep ? expectedKeep[i] : expectedDefault[i])) ++mismatches[t];
      }
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(TwoThreads, EnhancedAndClassicRunsKeepTheirOwnRulesAndOptions) {
  std::vector<MonoImage> pages = VariedPages();
  MonoImage dashed = testing::BlankImage(400, 200);
  DrawBoxRow(dashed, BoxRowSpec{.x = 40, .y = 40, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  for (std::int32_t x = 40; x < 283; x += 12) {
    FillRect(dashed, x + 8, 40, x + 11, 42, false);  // dashed lines: only enhanced finds them
    FillRect(dashed, x + 8, 90, x + 11, 92, false);
  }
  pages.push_back(dashed);

  std::vector<RemovalOptions> settings(3);
  settings[1].mode = RemovalMode::kEnhanced;
  settings[2].mode = RemovalMode::kEnhanced;
  settings[2].enhanced.densityThreshold = 8;
  settings[2].enhanced.stripsKeepStrokes = false;
  std::vector<std::vector<RemovalOutcome>> expected(settings.size());
  for (std::size_t s = 0; s < settings.size(); ++s) {
    for (const MonoImage& page : pages) expected[s].push_back(RemoveBoxes(page, settings[s]));
  }
  EXPECT_NE(expected[0].back().image, expected[1].back().image);
  EXPECT_NE(expected[1].back().image, expected[2].back().image);

  std::vector<int> mismatches(kThreads, 0);
  RunTogether([&](int t) {
    for (int round = 0; round < kRounds; ++round) {
      for (std::size_t i = 0; i < pages.size(); ++i) {
        // The threads run different settings on the same page at the same time.
        const std::size_t s = (static_cast<std::size_t>(t + round) + i) % settings.size();
        if (!SameOutcome(RemoveBoxes(pages[i], settings[s]), expected[s][i])) ++mismatches[t];
      }
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace ostrel
