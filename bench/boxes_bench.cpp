// SPDX-License-Identifier: Apache-2.0
// Box detection on a 300-dpi A4 form page: the tick scan alone, the fill test
// alone and the whole stage (scan, pairing with line splitting, fill test).
// Line detection runs outside the timing.
//
//   bench_boxes_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "boxes/boxes.h"
#include "boxes/tick_scan.h"
#include "engine/engine_state.h"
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

// The engine state after line detection on the form page.
void DetectLines(EngineState& engine) {
  ostrel::bench::DetectLines(engine, FormPagePlane());
}

std::int64_t CountRows(const EngineState& engine) {
  std::int64_t rows = 0;
  for (const BoxRow* row = engine.boxRowList; row; row = row->next) ++rows;
  return rows;
}

void BM_TickScanFormA4(benchmark::State& state) {
  EngineState engine;
  DetectLines(engine);
  for (auto _ : state) {
    engine.records.FreeBoxRowList(engine.boxRowList);
    ScanTicks(FormPagePlane(), engine.segmentList, engine.records, engine.boxRowList);
    benchmark::DoNotOptimize(engine.boxRowList);
  }
  state.counters["candidates"] = static_cast<double>(CountRows(engine));
}
BENCHMARK(BM_TickScanFormA4)->Unit(benchmark::kMillisecond);

// The fill test alone on the paired rows. No row of the form page is filled,
// so every iteration tests the same rows.
void BM_FillTestFormA4(benchmark::State& state) {
  EngineState engine;
  DetectLines(engine);
  ScanTicks(FormPagePlane(), engine.segmentList, engine.records, engine.boxRowList);
  PairBoxRows(engine.boxRowList, engine.segmentList, engine.records);
  const std::int64_t paired = CountRows(engine);
  for (auto _ : state) {
    DropFilledRows(FormPagePlane(), engine.boxRowList, engine.records);
    benchmark::DoNotOptimize(engine.boxRowList);
  }
  state.counters["rows"] = static_cast<double>(CountRows(engine));
  if (CountRows(engine) != paired) state.SkipWithError("the fill test dropped rows");
}
BENCHMARK(BM_FillTestFormA4)->Unit(benchmark::kMillisecond);

// Each iteration gets a fresh SegmentList, since splitting appends to it.
void BM_DetectBoxRowsFormA4(benchmark::State& state) {
  std::int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EngineState engine;
    DetectLines(engine);
    state.ResumeTiming();
    DetectBoxRows(&FormPagePlane(), engine.segmentList, engine.records, engine.boxRowList);
    state.PauseTiming();
    rows = CountRows(engine);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DetectBoxRowsFormA4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
