// SPDX-License-Identifier: Apache-2.0
// Soak test of the five exports: many removals on varied generated pages,
// through OSR_Init, OSR_Run, OSR_GetRemoveBoxesImage,
// OSR_DestroyRemoveBoxesImage and OSR_Done only, with the memory layer's
// live-block count checked at the end (no block may be left behind).
//
//   ostrel_soak [RUNS [SEED]]   RUNS removals (default 10000)
//   ostrel_soak --page W H      one removal on a W x H page of boxes, for
//                               measuring the memory a run needs
//
// Every run is checked: the result code matches the input (code 2 for the
// damaged headers mixed in), the result header is the normalised one, the
// result holds no ink that the input lacked, and a repeat on a fresh session
// gives the same bytes. Exit code 0 when every check held.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ostrel/ostrel.h"

namespace {

// A 1-bit page, ink as set bits, rows in memory order.
struct Page {
  std::int32_t width = 0, height = 0, stride = 0;
  std::vector<std::uint8_t> bits;

  Page(std::int32_t w, std::int32_t h)
      : width(w),
        height(h),
        stride(4 * ((w + 31) / 32)),
        bits(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h)) {}
  void Set(std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)] |=
        static_cast<std::uint8_t>(0x80u >> (x % 8));
  }
  void Fill(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    for (std::int32_t y = y0; y <= y1; ++y)
      for (std::int32_t x = x0; x <= x1; ++x) Set(x, y);
  }
};

using Random = std::mt19937;

std::int32_t Between(Random& random, std::int32_t low, std::int32_t high) {
  return std::uniform_int_distribution<std::int32_t>(low, high)(random);
}

// A row of boxes, possibly slightly skewed (rise rows over the row's length).
void DrawBoxRow(Page& page, Random& random, std::int32_t x, std::int32_t y) {
  const std::int32_t boxes = Between(random, 2, 12);
  const std::int32_t boxWidth = Between(random, 20, 60);
  const std::int32_t boxHeight = Between(random, 22, 80);
  const std::int32_t thickness = Between(random, 1, 4);
  const std::int32_t wall = Between(random, 1, 4);
  const std::int32_t length = boxes * boxWidth + wall;
  const std::int32_t rise = Between(random, -3, 3);
  auto dy = [&](std::int32_t px) { return rise * (px - x) / length; };
  for (std::int32_t px = x; px < x + length; ++px) {
    page.Fill(px, y + dy(px), px, y + dy(px) + thickness - 1);
    page.Fill(px, y + dy(px) + boxHeight, px, y + dy(px) + boxHeight + thickness - 1);
  }
  for (std::int32_t i = 0; i <= boxes; ++i) {
    const std::int32_t wx = x + i * boxWidth;
    page.Fill(wx, y + dy(wx), wx + wall - 1, y + dy(wx) + boxHeight + thickness - 1);
  }
  // Handwriting: strokes in some boxes, some of them crossing the lines.
  for (std::int32_t i = 0; i < boxes; ++i) {
    if (Between(random, 0, 2) == 0) continue;
    const std::int32_t sx = x + i * boxWidth + Between(random, 4, boxWidth - 4);
    const std::int32_t width = Between(random, 1, 3);
    page.Fill(sx, y + Between(random, -8, 10), sx + width - 1,
              y + boxHeight + Between(random, -10, 8));
  }
}

Page MakePage(Random& random) {
  static const std::int32_t kEdgeSizes[][2] = {{1, 1},   {1, 40},  {40, 1}, {31, 50},
                                               {32, 50}, {33, 50}, {0, 9},  {9, 0}};
  if (Between(random, 0, 9) == 0) {
    const auto& size = kEdgeSizes[Between(random, 0, 7)];
    Page page(size[0], size[1]);
    for (auto& b : page.bits) b = static_cast<std::uint8_t>(Between(random, 0, 255));
    return page;
  }
  Page page(Between(random, 60, 700), Between(random, 40, 480));
  const std::int32_t rows = Between(random, 0, 3);
  for (std::int32_t r = 0; r < rows; ++r) {
    DrawBoxRow(page, random, Between(random, -10, page.width / 2),
               Between(random, -5, page.height - 20));
  }
  if (Between(random, 0, 2) == 0) {  // a loose ruled line
    const std::int32_t y = Between(random, 0, page.height - 1);
    page.Fill(Between(random, 0, 40), y, page.width - Between(random, 1, 40),
              y + Between(random, 0, 3));
  }
  const std::int32_t noise = Between(random, 0, 3);  // percent
  if (noise > 0) {
    for (std::int32_t y = 0; y < page.height; ++y)
      for (std::int32_t x = 0; x < page.width; ++x)
        if (Between(random, 0, 99) < noise) page.Set(x, y);
  }
  return page;
}

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct InputDib {
  GMEM_HANDLE handle = nullptr;
  bool valid = true;  // false: a damaged header or a short block
  bool topDown = false;
  bool inkIsZero = false;
};

InputDib MakeInput(const Page& page, Random& random) {
  InputDib input;
  input.inkIsZero = Between(random, 0, 3) == 0;
  input.topDown = Between(random, 0, 3) == 0;
  const bool negativeWidth = Between(random, 0, 7) == 0;
  const std::int32_t damage = Between(random, 0, 19) == 0 ? Between(random, 1, 5) : 0;
  input.valid = damage == 0;

  std::size_t size = 48 + page.bits.size();
  if (damage == 5) size = size > 48 ? size - 1 : 47;  // shorter than its rows
  input.handle = gmem_alloc(size);
  auto* p = static_cast<std::uint8_t*>(gmem_lock(input.handle));
  Put32(p, damage == 1 ? 108 : 40);
  Put32(p + 4, static_cast<std::uint32_t>(negativeWidth ? -page.width : page.width));
  Put32(p + 8, static_cast<std::uint32_t>(input.topDown ? -page.height : page.height));
  p[12] = 1;
  p[14] = damage == 2 ? 4 : 1;
  Put32(p + 16, damage == 3 ? 1 : 0);
  Put32(p + 32, damage == 4 ? 0 : 2);
  const std::uint8_t first = input.inkIsZero ? 0 : 255;
  p[40] = p[41] = p[42] = first;
  p[44] = p[45] = p[46] = static_cast<std::uint8_t>(255 - first);
  const std::size_t copied = size - 48 < page.bits.size() ? size - 48 : page.bits.size();
  for (std::size_t i = 0; i < copied; ++i) {
    p[48 + i] = input.inkIsZero ? static_cast<std::uint8_t>(~page.bits[i]) : page.bits[i];
  }
  gmem_unlock(input.handle);
  return input;
}

struct Tally {
  long runs = 0, ok = 0, refused = 0, withErasure = 0, failures = 0;
};

void Fail(Tally& tally, long run, const char* what) {
  if (++tally.failures <= 20) std::fprintf(stderr, "run %ld: %s\n", run, what);
}

std::vector<std::uint8_t> BlockBytes(GMEM_HANDLE block) {
  const auto* p = static_cast<const std::uint8_t*>(gmem_lock(block));
  if (!p) return {};
  std::vector<std::uint8_t> bytes(p, p + gmem_size(block));
  gmem_unlock(block);
  return bytes;
}

// Checks one result against its page; counts pages from which ink was erased.
void CheckResult(const Page& page, const InputDib& input, const std::vector<std::uint8_t>& out,
                 Tally& tally, long run) {
  if (out.size() != 48 + page.bits.size()) return Fail(tally, run, "result block size");
  const auto height = static_cast<std::uint32_t>(input.topDown ? -page.height : page.height);
  if (Get32(&out[0]) != 40 || Get32(&out[4]) != static_cast<std::uint32_t>(page.width) ||
      Get32(&out[8]) != height || Get32(&out[32]) != 2 || Get32(&out[40]) != 0x00FFFFFFu ||
      Get32(&out[44]) != 0)
    return Fail(tally, run, "result header");
  bool erased = false;
  for (std::size_t i = 0; i < page.bits.size(); ++i) {
    if (out[48 + i] & ~page.bits[i]) return Fail(tally, run, "the result adds ink");
    erased = erased || out[48 + i] != page.bits[i];
  }
  tally.withErasure += erased;
}

int Soak(long runs, unsigned seed) {
  const std::size_t liveAtStart = gmem_live_blocks();
  Random random(seed);
  Tally tally;
  std::vector<GMEM_HANDLE> heldResults;  // results freed after their session ended
  OSR_Session* session = OSR_Init();
  const auto start = std::chrono::steady_clock::now();

  for (long run = 1; run <= runs; ++run) {
    const Page page = MakePage(random);
    const InputDib input = MakeInput(page, random);
    const std::int32_t code = OSR_Run(session, input.handle, nullptr);
    ++tally.runs;
    GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
    if (OSR_GetRemoveBoxesImage(session) != result) Fail(tally, run, "result handle changes");
    if (code != (input.valid ? OSR_OK : OSR_BAD_INPUT)) Fail(tally, run, "result code");
    if ((result != nullptr) != (code == OSR_OK))
      Fail(tally, run, "result present exactly on success");

    if (result) {
      ++tally.ok;
      const std::vector<std::uint8_t> out = BlockBytes(result);
      CheckResult(page, input, out, tally, run);
      if (run % 10 == 0) {  // the same input on a fresh session gives the same bytes
        OSR_Session* fresh = OSR_Init();
        if (OSR_Run(fresh, input.handle, reinterpret_cast<void*>(std::uintptr_t{1})) != OSR_OK)
          Fail(tally, run, "repeat run");
        GMEM_HANDLE again = OSR_GetRemoveBoxesImage(fresh);
        if (BlockBytes(again) != out) Fail(tally, run, "a repeat gives other bytes");
        OSR_Done(fresh);  // the result outlives its session
        if (OSR_DestroyRemoveBoxesImage(again) != nullptr) Fail(tally, run, "free after Done");
      }
      // Most results are freed at once; some only after the session ended.
      if (run % 7 == 0) {
        heldResults.push_back(result);
      } else if (OSR_DestroyRemoveBoxesImage(result) != nullptr) {
        Fail(tally, run, "result not freed");
      } else if (run % 13 == 0 && OSR_DestroyRemoveBoxesImage(result) != result) {
        Fail(tally, run, "a second free is not refused");
      }
    } else {
      ++tally.refused;
    }
    if (gmem_unlock(input.handle) != -1) Fail(tally, run, "input left locked");
    gmem_free(input.handle);

    if (run % 50 == 0) {  // end the session and start a new one
      OSR_Done(session);
      for (GMEM_HANDLE held : heldResults) {
        if (OSR_DestroyRemoveBoxesImage(held) != nullptr) Fail(tally, run, "held result not freed");
      }
      heldResults.clear();
      session = OSR_Init();
    }
  }
  if (OSR_Run(nullptr, nullptr, nullptr) != OSR_NO_SESSION) Fail(tally, 0, "null session");
  OSR_Done(session);
  for (GMEM_HANDLE held : heldResults) OSR_DestroyRemoveBoxesImage(held);

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::size_t liveAtEnd = gmem_live_blocks();
  if (liveAtEnd != liveAtStart) Fail(tally, 0, "blocks leaked");
  std::printf("soak: %ld runs (%ld processed, %ld refused, %ld with boxes erased) in %.1f s\n",
              tally.runs, tally.ok, tally.refused, tally.withErasure, seconds);
  std::printf("soak: live blocks at the end: %zu (at the start: %zu)\n", liveAtEnd, liveAtStart);
  std::printf("soak: %s\n", tally.failures == 0 ? "no failure" : "FAILED");
  return tally.failures == 0 ? 0 : 1;
}

// One removal on a page of rows of boxes, for memory measurements.
int OnePage(std::int32_t width, std::int32_t height) {
  Random random(1);
  Page page(width, height);
  for (std::int32_t y = 40; y + 120 < height; y += 150) DrawBoxRow(page, random, 40, y);
  InputDib input;
  input.handle = gmem_alloc(48 + page.bits.size());
  auto* p = static_cast<std::uint8_t*>(gmem_lock(input.handle));
  Put32(p, 40);
  Put32(p + 4, static_cast<std::uint32_t>(width));
  Put32(p + 8, static_cast<std::uint32_t>(height));
  p[12] = p[14] = 1;
  Put32(p + 32, 2);
  p[40] = p[41] = p[42] = 255;
  std::memcpy(p + 48, page.bits.data(), page.bits.size());
  gmem_unlock(input.handle);
  std::vector<std::uint8_t>().swap(page.bits);  // only the input block holds the page now

  OSR_Session* session = OSR_Init();
  const std::int32_t code = OSR_Run(session, input.handle, nullptr);
  OSR_DestroyRemoveBoxesImage(OSR_GetRemoveBoxesImage(session));
  OSR_Done(session);
  gmem_free(input.handle);
  std::printf("page %d x %d: code %d\n", width, height, code);
  return code == OSR_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--page") {
    return OnePage(std::atoi(argv[2]), std::atoi(argv[3]));
  }
  const long runs = argc > 1 ? std::atol(argv[1]) : 10000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 20261217u;
  if (runs <= 0) {
    std::fprintf(stderr, "usage: ostrel_soak [RUNS [SEED]] | --page W H\n");
    return 2;
  }
  return Soak(runs, seed);
}
