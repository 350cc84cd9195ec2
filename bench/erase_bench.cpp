// SPDX-License-Identifier: Apache-2.0
// Box erasure on a 300-dpi A4 form page, split into its two parts: the line
// erase along the top edges and the wall strips. Line and box detection run
// once, outside the timing; every iteration restores the page first, so the
// restore-only baseline shows what the copy itself costs.
//
//   bench_erase_bench --benchmark_counters_tabular=true
//
// The */fixed variants run a fixed number of iterations, so that instruction
// counts under `valgrind --tool=callgrind` compare from one build to the next.
#include <benchmark/benchmark.h>

#include <cstring>

#include "boxes/boxes.h"
#include "engine/engine_state.h"
#include "erase/erase.h"
#include "form_page.h"
#include "lines/lines.h"
#include "stage_runs.h"
#include "support/drawing.h"

namespace {

using namespace ostrel::engine;

const BitPlane& FormPagePlane() {
  static const BitPlane plane = ostrel::testing::ToPlane(ostrel::bench::MakeFormPage());
  return plane;
}

// The engine state after line and box detection on the form page.
struct DetectedPage {
  EngineState engine;
  BitPlane work;
  DetectedPage() {
    ostrel::bench::DetectRows(engine, FormPagePlane());
    work = FormPagePlane();
  }
  void Restore() {
    std::memcpy(work.pixels.data(), FormPagePlane().pixels.data(), work.pixels.size());
  }
};

// The map columns the line erase walks on the page: the members of a group,
// or the line itself.
double WalkedColumns(const DetectedPage& page) {
  std::int64_t columns = 0;
  auto add = [&columns](const LineSegment* line) {
    if (line == nullptr) return;
    const LineSegment* first = line->members != nullptr ? line->members : line;
    for (const LineSegment* piece = first; piece != nullptr; piece = piece->next) {
      columns += piece->rightX / 8 - (piece->leftX / 8 + 1);
      if (line->members == nullptr) break;
    }
  };
  for (const BoxRow* row = page.engine.boxRowList; row != nullptr; row = row->next) {
    add(row->topLine);
    add(row->bottomLine);
  }
  return static_cast<double>(columns);
}

void BM_RestorePageOnly(benchmark::State& state) {
  DetectedPage page;
  for (auto _ : state) {
    page.Restore();
    benchmark::DoNotOptimize(page.work.pixels.data());
  }
}

void BM_EraseLinesFormA4(benchmark::State& state) {
  DetectedPage page;
  for (auto _ : state) {
    page.Restore();
    for (const BoxRow* row = page.engine.boxRowList; row != nullptr; row = row->next) {
      EraseLine(ostrel::bench::ErasureOf(page.engine), page.work, row->topLine);
      EraseLine(ostrel::bench::ErasureOf(page.engine), page.work, row->bottomLine);
    }
    benchmark::DoNotOptimize(page.work.pixels.data());
  }
  state.counters["columns"] = WalkedColumns(page);
}

void BM_EraseWallsFormA4(benchmark::State& state) {
  DetectedPage page;
  for (auto _ : state) {
    page.Restore();
    for (const BoxRow* row = page.engine.boxRowList; row != nullptr; row = row->next) {
      EraseWalls(page.work, *row);
    }
    benchmark::DoNotOptimize(page.work.pixels.data());
  }
}

void BM_EraseBoxRowsFormA4(benchmark::State& state) {
  DetectedPage page;
  for (auto _ : state) {
    page.Restore();
    EraseBoxRows(ostrel::bench::ErasureOf(page.engine), page.work, page.engine.boxRowList);
    benchmark::DoNotOptimize(page.work.pixels.data());
  }
}

constexpr int kFixedIterations = 50;

BENCHMARK(BM_RestorePageOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseLinesFormA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseWallsFormA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseBoxRowsFormA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestorePageOnly)->Name("BM_RestorePageOnly/fixed")->Iterations(kFixedIterations);
BENCHMARK(BM_EraseLinesFormA4)->Name("BM_EraseLinesFormA4/fixed")->Iterations(kFixedIterations);
BENCHMARK(BM_EraseWallsFormA4)->Name("BM_EraseWallsFormA4/fixed")->Iterations(kFixedIterations);
BENCHMARK(BM_EraseBoxRowsFormA4)->Name("BM_EraseBoxRowsFormA4/fixed")->Iterations(kFixedIterations);

}  // namespace

BENCHMARK_MAIN();
