// SPDX-License-Identifier: Apache-2.0
// OSR_Run on a 300-dpi A4 form page, beside baselines that show what the
// unavoidable work costs: copying the page in and out of the library's blocks,
// and a run on a blank page of the same size (nothing to find).
//
//   bench_removal_bench --benchmark_counters_tabular=true
//   bench_removal_bench --kept_heap     the heap kept between runs, as the tool keeps it
//
// The counter `x_copy` of each removal is its CPU time divided by the
// copy-only baseline's, both measured in the same process; `faults` counts the
// page faults of a run (first touches of fresh memory). The engine and the
// movable blocks keep the large buffers of earlier runs on the thread, so a
// run should not fault with glibc's default settings either; --kept_heap sets
// the allocator as the ostrel tool does, for comparison.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <cstring>
#include <string_view>

#include "boxes/boxes.h"
#include "engine/engine_state.h"
#include "erase/erase.h"
#include "form_page.h"
#include "lines/lines.h"
#include "ostrel/gmem.h"
#include "ostrel/ostrel.h"
#include "stage_runs.h"
#include "support/drawing.h"

namespace {

using ostrel::MonoImage;

constexpr std::size_t kDibHeaderBytes = 48;

// What the five exports must do at least: lock the caller's block, copy the
// rows into a working buffer, make a result block and copy the rows out.
void CopyThroughBlocks(GMEM_HANDLE input, std::vector<std::uint8_t>& work) {
  const std::size_t size = gmem_size(input);
  const auto* source = static_cast<const std::uint8_t*>(gmem_lock(input));
  work.assign(source + kDibHeaderBytes, source + size);
  gmem_unlock(input);
  GMEM_HANDLE result = gmem_alloc(size);
  auto* target = static_cast<std::uint8_t*>(gmem_lock(result));
  std::memcpy(target, source, kDibHeaderBytes);
  std::memcpy(target + kDibHeaderBytes, work.data(), work.size());
  gmem_unlock(result);
  benchmark::DoNotOptimize(target);
  gmem_free(result);
}

// One removal through the five exports.
void RunThroughExports(GMEM_HANDLE input) {
  OSR_Session* session = OSR_Init();
  const std::int32_t code = OSR_Run(session, input, nullptr);
  benchmark::DoNotOptimize(code);
  OSR_DestroyRemoveBoxesImage(OSR_GetRemoveBoxesImage(session));
  OSR_Done(session);
}

std::int64_t MinorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// CPU time of this thread: on a loaded machine it still measures the work.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

template <typename Step>
double MeanSeconds(Step step, int repetitions) {
  const double start = ThreadSeconds();
  for (int i = 0; i < repetitions; ++i) step();
  return (ThreadSeconds() - start) / repetitions;
}

const MonoImage& FormPage() {
  static const MonoImage page = ostrel::bench::MakeFormPage();
  return page;
}

const MonoImage& BlankPage() {
  static const MonoImage page = MonoImage::Blank(ostrel::bench::kA4Width, ostrel::bench::kA4Height);
  return page;
}

void BM_CopyOnlyBaseline(benchmark::State& state) {
  GMEM_HANDLE input = ostrel::testing::MakeDib(FormPage());
  std::vector<std::uint8_t> work;
  for (auto _ : state) CopyThroughBlocks(input, work);
  gmem_free(input);
}
BENCHMARK(BM_CopyOnlyBaseline)->Unit(benchmark::kMillisecond);

// A removal, with its time over the copy-only baseline as counter x_copy.
void RemovalWithRatio(benchmark::State& state, const MonoImage& page) {
  GMEM_HANDLE input = ostrel::testing::MakeDib(page);
  std::vector<std::uint8_t> work;
  const double copySeconds = MeanSeconds([&] { CopyThroughBlocks(input, work); }, 200);
  std::vector<std::uint8_t>().swap(work);
  double runSeconds = 0;
  const std::int64_t faultsBefore = MinorPageFaults();
  for (auto _ : state) {
    const double start = ThreadSeconds();
    RunThroughExports(input);
    runSeconds += ThreadSeconds() - start;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["x_copy"] = runSeconds / runs / copySeconds;
  // First touches of fresh memory; each costs a trip through the kernel.
  state.counters["faults"] = static_cast<double>(MinorPageFaults() - faultsBefore) / runs;
  gmem_free(input);
}

void BM_RemoveBoxesBlankA4(benchmark::State& state) {
  RemovalWithRatio(state, BlankPage());
}
BENCHMARK(BM_RemoveBoxesBlankA4)->Unit(benchmark::kMillisecond);

void BM_RemoveBoxesFormA4(benchmark::State& state) {
  RemovalWithRatio(state, FormPage());
}
BENCHMARK(BM_RemoveBoxesFormA4)->Unit(benchmark::kMillisecond);

// The erasure stage alone on the A4 form page: the rows are detected once,
// then each iteration restores the page and erases every row.
void BM_EraseStageFormA4(benchmark::State& state) {
  using namespace ostrel::engine;
  EngineState engine;
  const BitPlane page = ostrel::testing::ToPlane(FormPage());
  ostrel::bench::DetectRows(engine, page);
  BitPlane work = page;
  for (auto _ : state) {
    std::memcpy(work.pixels.data(), page.pixels.data(), page.pixels.size());
    EraseBoxRows(ostrel::bench::ErasureOf(engine), work, engine.boxRowList);
    benchmark::DoNotOptimize(work.pixels.data());
  }
  std::int64_t rows = 0;
  for (const BoxRow* row = engine.boxRowList; row != nullptr; row = row->next) ++rows;
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_EraseStageFormA4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--kept_heap") {
      mallopt(M_MMAP_THRESHOLD, 256 << 20);
      mallopt(M_TRIM_THRESHOLD, 512 << 20);
    } else {
      benchmark::ReportUnrecognizedArguments(argc, argv);
      return 1;
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
