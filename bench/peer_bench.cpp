// SPDX-License-Identifier: Apache-2.0
// The removal through the five exports beside a Leptonica 1-bit recipe for
// the same job, in one process and interleaved, on generated 300-dpi A4 form
// pages. Prints the median CPU time per page of each and their ratio.
//
//   bench_peer_bench [--rounds N] [--runs N] [--pages FILE...]
//     --rounds N   rounds over the pages (default 15); each round runs every
//                  page through each contender, the contenders in turn
//     --runs N     afterwards, N more removals alone, reporting the resident
//                  memory every N/10 runs (default 0: skipped)
//     --pages FILE...  the pages of these image files (any format Leptonica
//                  reads, reduced to 1 bit) instead of the generated ones
//
// Each removal is what most callers do per page: OSR_Init, OSR_Run,
// OSR_GetRemoveBoxesImage, OSR_DestroyRemoveBoxesImage, OSR_Done, from a
// packed DIB the caller already holds. The recipe works on a Leptonica image
// made beforehand: a horizontal and a vertical opening find the long rules,
// they are subtracted from the page, and a small closing repairs the strokes
// the subtraction cut. The recipe runs twice, with the rasterop and with the
// DWA morphology, and the faster of the two is the reference.
//
// The recipe is a speed reference, not an equal: it also cuts the strokes
// that cross a line and erases rules that belong to no box.
#include <leptonica/allheaders.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form_page.h"
#include "ostrel/gmem.h"
#include "ostrel/ostrel.h"
#include "ostrel/ostrel.hpp"
#include "support/drawing.h"

namespace {

using ostrel::MonoImage;

constexpr int kGeneratedPageCount = 8;
// Long enough to miss handwriting, short enough to find a box's wall.
constexpr int kRuleLength = 61;
// Bridges the gap a line of up to five rows leaves in a stroke that crossed it.
constexpr int kRepairWidth = 3;
constexpr int kRepairHeight = 7;

// CPU time of this thread, system time included: on a loaded machine it still
// measures the work, and it counts the kernel's page faults of the run.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::int64_t MinorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// Resident memory of the process in KiB, from /proc/self/status.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// The form page moved down by `shift` rows, so no two pages are the same.
MonoImage ShiftedPage(const MonoImage& form, std::int32_t shift) {
  MonoImage page = MonoImage::Blank(form.width, form.height);
  const std::size_t offset =
      static_cast<std::size_t>(shift) * static_cast<std::size_t>(form.stride);
  std::memcpy(page.bits.data() + offset, form.bits.data(), form.bits.size() - offset);
  return page;
}

// A 1-bit Leptonica image of the page: set bits are black in both.
PIX* ToPix(const MonoImage& page) {
  PIX* pix = pixCreate(page.width, page.height, 1);
  auto* words = pixGetData(pix);
  const std::size_t rowBytes = static_cast<std::size_t>(pixGetWpl(pix)) * 4;
  for (std::int32_t y = 0; y < page.height; ++y) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(words) + y * rowBytes,
                page.bits.data() + static_cast<std::size_t>(y) * page.stride,
                std::min<std::size_t>(rowBytes, static_cast<std::size_t>(page.stride)));
  }
  // Leptonica keeps pixel 0 in the high bits of a native 32-bit word.
  pixEndianByteSwap(pix);
  return pix;
}

// The page of an image file, reduced to 1 bit by Leptonica; exits when the
// file cannot be read.
MonoImage ReadPage(const char* path) {
  PIX* read = pixRead(path);
  PIX* mono = read ? pixConvertTo1(read, 128) : nullptr;
  if (!mono) {
    std::fprintf(stderr, "peer_bench: cannot read %s\n", path);
    std::exit(1);
  }
  MonoImage page = MonoImage::Blank(static_cast<std::int32_t>(pixGetWidth(mono)),
                                    static_cast<std::int32_t>(pixGetHeight(mono)));
  pixEndianByteSwap(mono);
  const auto* words = reinterpret_cast<const std::uint8_t*>(pixGetData(mono));
  const std::size_t rowBytes = static_cast<std::size_t>(pixGetWpl(mono)) * 4;
  for (std::int32_t y = 0; y < page.height; ++y) {
    std::memcpy(page.bits.data() + static_cast<std::size_t>(y) * page.stride, words + y * rowBytes,
                std::min<std::size_t>(rowBytes, static_cast<std::size_t>(page.stride)));
  }
  pixDestroy(&mono);
  pixDestroy(&read);
  return page;
}

// One removal in a fresh session, as most callers make it.
void RemoveThroughExports(GMEM_HANDLE dib) {
  OSR_Session* session = OSR_Init();
  if (OSR_Run(session, dib, nullptr) != OSR_OK) {
    std::fprintf(stderr, "peer_bench: OSR_Run failed\n");
    std::exit(1);
  }
  OSR_DestroyRemoveBoxesImage(OSR_GetRemoveBoxesImage(session));
  OSR_Done(session);
}

// One removal through the C++ API, its report with it.
void RemoveThroughCppApi(const MonoImage& page,
                         ostrel::RemovalMode mode = ostrel::RemovalMode::kClassic) {
  ostrel::RemovalOptions options;
  options.mode = mode;
  const ostrel::RemovalOutcome outcome = ostrel::RemoveBoxes(page, options);
  if (outcome.status != ostrel::Status::kOk) {
    std::fprintf(stderr, "peer_bench: RemoveBoxes failed\n");
    std::exit(1);
  }
}

using Morph = PIX* (*)(PIX*, PIX*, l_int32, l_int32);

// Opens out the long rules, subtracts them, and closes the cut strokes.
void LeptonicaRecipe(PIX* page, Morph open, Morph close) {
  PIX* rules = open(nullptr, page, kRuleLength, 1);
  PIX* walls = open(nullptr, page, 1, kRuleLength);
  pixOr(rules, rules, walls);
  PIX* cleaned = pixSubtract(nullptr, page, rules);
  PIX* repaired = close(nullptr, cleaned, kRepairWidth, kRepairHeight);
  pixDestroy(&repaired);
  pixDestroy(&cleaned);
  pixDestroy(&walls);
  pixDestroy(&rules);
}

enum class Side { kOstrel, kPeer };

struct Contender {
  Contender(Side contenderSide, const char* contenderName, std::function<void(int page)> runPage)
      : side(contenderSide), name(contenderName), run(std::move(runPage)) {}
  Side side;
  const char* name;
  std::function<void(int page)> run;
  std::vector<double> seconds;
  std::int64_t faults = 0;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int ParseCount(int argc, char** argv, int& i) {
  if (i + 1 >= argc) {
    std::fprintf(stderr, "peer_bench: %s needs a number\n", argv[i]);
    std::exit(2);
  }
  return std::atoi(argv[++i]);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  int batchRuns = 0;
  std::vector<const char*> pageFiles;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--rounds") {
      rounds = std::max(1, ParseCount(argc, argv, i));
    } else if (arg == "--runs") {
      batchRuns = std::max(0, ParseCount(argc, argv, i));
    } else if (arg == "--pages") {
      while (i + 1 < argc) pageFiles.push_back(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bench_peer_bench [--rounds N] [--runs N] [--pages FILE...]\n");
      return 2;
    }
  }

  setMsgSeverity(L_SEVERITY_WARNING);
  std::vector<MonoImage> pages;
  if (pageFiles.empty()) {
    const MonoImage form = ostrel::bench::MakeFormPage();
    for (int p = 0; p < kGeneratedPageCount; ++p) pages.push_back(ShiftedPage(form, p * 2));
  }
  for (const char* file : pageFiles) pages.push_back(ReadPage(file));
  const int pageCount = static_cast<int>(pages.size());
  std::vector<GMEM_HANDLE> dibs;
  std::vector<PIX*> pixes;
  for (const MonoImage& page : pages) {
    dibs.push_back(ostrel::testing::MakeDib(page));
    pixes.push_back(ToPix(page));
  }

  std::vector<Contender> contenders = {
      {Side::kOstrel, "removal, five exports, fresh session",
       [&](int p) { RemoveThroughExports(dibs[p]); }},
      {Side::kOstrel, "removal, C++ API with its report",
       [&](int p) { RemoveThroughCppApi(pages[p]); }},
      {Side::kOstrel, "removal, C++ API, enhanced mode",
       [&](int p) { RemoveThroughCppApi(pages[p], ostrel::RemovalMode::kEnhanced); }},
      {Side::kPeer, "Leptonica recipe, rasterop",
       [&](int p) { LeptonicaRecipe(pixes[p], pixOpenBrick, pixCloseSafeBrick); }},
      {Side::kPeer, "Leptonica recipe, DWA",
       [&](int p) { LeptonicaRecipe(pixes[p], pixOpenCompBrickDwa, pixCloseCompBrickDwa); }},
  };
  // One untimed pass: the pages, tables and code are warm for every contender.
  for (Contender& c : contenders) {
    for (int p = 0; p < pageCount; ++p) c.run(p);
  }
  for (int round = 0; round < rounds; ++round) {
    for (int p = 0; p < pageCount; ++p) {
      // Each page goes through every contender, starting with a different one
      // each time, so no contender always follows the same other.
      for (std::size_t k = 0; k < contenders.size(); ++k) {
        Contender& c = contenders[(k + static_cast<std::size_t>(p + round)) % contenders.size()];
        const std::int64_t faultsBefore = MinorPageFaults();
        const double start = ThreadSeconds();
        c.run(p);
        c.seconds.push_back(ThreadSeconds() - start);
        c.faults += MinorPageFaults() - faultsBefore;
      }
    }
  }

  if (pageFiles.empty()) {
    std::printf("%d generated A4 pages (2480 x 3508, 300 dpi), %d rounds, median CPU time\n",
                pageCount, rounds);
  } else {
    std::printf("%d pages read from files, %d rounds, median CPU time\n", pageCount, rounds);
  }
  const double removal = Median(contenders.front().seconds);
  double peer = 0;
  for (const Contender& c : contenders) {
    const double median = Median(c.seconds);
    if (c.side == Side::kPeer) peer = peer == 0 ? median : std::min(peer, median);
    std::printf("  %-40s %8.3f ms per page  %7.1f page faults per page\n", c.name, 1e3 * median,
                static_cast<double>(c.faults) / static_cast<double>(c.seconds.size()));
  }
  std::printf("  the faster recipe takes %.1f times as long as the removal through the exports\n",
              peer / removal);

  if (batchRuns > 0) {
    const int step = std::max(1, batchRuns / 10);
    std::printf("resident memory over %d more removals (KiB):", batchRuns);
    for (int run = 0; run < batchRuns; ++run) {
      RemoveThroughExports(dibs[static_cast<std::size_t>(run % pageCount)]);
      if ((run + 1) % step == 0) std::printf(" %ld", ResidentKiB());
    }
    std::printf("\n");
  }

  for (PIX*& pix : pixes) pixDestroy(&pix);
  for (GMEM_HANDLE dib : dibs) gmem_free(dib);
  return 0;
}
