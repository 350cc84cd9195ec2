// SPDX-License-Identifier: Apache-2.0
// The enhanced removal on a 300-dpi A4 form page, stage by stage: the tick
// scan (with its column-by-column reference beside it), the whole box
// detection, the erasure, and the whole pipeline beside the classic one.
// Line detection runs outside the timing of the single stages.
//
//   bench_enhanced_bench --benchmark_counters_tabular=true
//   OSTREL_BENCH_PAGE=page.pbm bench_enhanced_bench    the same on the page of a PBM file
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "boxes/boxes.h"
#include "end_to_end/pbm_file.h"
#include "engine/engine_state.h"
#include "enhanced/enhanced.h"
#include "form_page.h"
#include "pipelines/classic_pipeline.h"
#include "pipelines/enhanced_pipeline.h"
#include "stage_runs.h"
#include "support/drawing.h"

namespace {

using namespace ostrel::engine;

// The generated form page, or the page of the PBM file OSTREL_BENCH_PAGE names.
ostrel::MonoImage BenchPage() {
  const char* path = std::getenv("OSTREL_BENCH_PAGE");
  if (path == nullptr) return ostrel::bench::MakeFormPage();
  auto page = ostrel::testing::ReadPbm(path);
  if (!page) {
    std::fprintf(stderr, "enhanced_bench: %s is no binary PBM file\n", path);
    std::exit(2);
  }
  return *std::move(page);
}

const BitPlane& FormPagePlane() {
  static const BitPlane plane = ostrel::testing::ToPlane(BenchPage());
  return plane;
}

const ostrel::EnhancedOptions kOptions{};

void DetectLinesEnhanced(EngineState& engine) {
  BuildLineEvidence(FormPagePlane(), EnhancedDetectionParams(engine.params, kOptions),
                    engine.records, engine.transitionMap, engine.topEdgeMap, engine.segmentList);
}

std::int64_t CountRows(const EngineState& engine) {
  std::int64_t rows = 0;
  for (const BoxRow* row = engine.boxRowList; row; row = row->next) ++rows;
  return rows;
}

// Line detection on the enhanced values (denser evidence, taller runs)
// beside the classic values; each iteration with a fresh state.
template <bool kEnhanced>
void BM_LineDetectionFormA4(benchmark::State& state) {
  std::int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EngineState engine;
    state.ResumeTiming();
    if constexpr (kEnhanced) {
      DetectLinesEnhanced(engine);
    } else {
      ostrel::bench::DetectLines(engine, FormPagePlane());
    }
    state.PauseTiming();
    lines = 0;
    for (const LineSegment* line = engine.segmentList; line; line = line->next) ++lines;
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_LineDetectionFormA4<false>)
    ->Name("BM_ClassicLineDetectionFormA4")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineDetectionFormA4<true>)
    ->Name("BM_EnhancedLineDetectionFormA4")
    ->Unit(benchmark::kMillisecond);

void BM_EnhancedTickScanFormA4(benchmark::State& state) {
  EngineState engine;
  DetectLinesEnhanced(engine);
  for (auto _ : state) {
    engine.records.FreeBoxRowList(engine.boxRowList);
    ScanTicksEnhanced(FormPagePlane(), engine.segmentList, engine.records, engine.boxRowList,
                      kOptions);
    benchmark::DoNotOptimize(engine.boxRowList);
  }
  state.counters["candidates"] = static_cast<double>(CountRows(engine));
}
BENCHMARK(BM_EnhancedTickScanFormA4)->Unit(benchmark::kMillisecond);

// Each iteration gets a fresh SegmentList, since pairing appends to it.
void BM_EnhancedDetectBoxRowsFormA4(benchmark::State& state) {
  std::int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EngineState engine;
    DetectLinesEnhanced(engine);
    state.ResumeTiming();
    DetectBoxRowsEnhanced(FormPagePlane(), engine.segmentList, engine.records, engine.boxRowList,
                          kOptions);
    state.PauseTiming();
    rows = CountRows(engine);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_EnhancedDetectBoxRowsFormA4)->Unit(benchmark::kMillisecond);

// Erasure of the detected rows on a fresh copy of the page (the copy is not timed).
void BM_EnhancedEraseFormA4(benchmark::State& state) {
  EngineState engine;
  DetectLinesEnhanced(engine);
  DetectBoxRowsEnhanced(FormPagePlane(), engine.segmentList, engine.records, engine.boxRowList,
                        kOptions);
  const LineErasure erasure = ostrel::bench::ErasureOf(engine);
  for (auto _ : state) {
    state.PauseTiming();
    BitPlane page = FormPagePlane();
    state.ResumeTiming();
    EraseBoxRowsEnhanced(erasure, page, engine.boxRowList, kOptions);
    benchmark::DoNotOptimize(page.pixels.data());
  }
}
BENCHMARK(BM_EnhancedEraseFormA4)->Unit(benchmark::kMillisecond);

// Both whole pipelines on a fresh copy of the page and a fresh state.
template <bool kEnhanced>
void BM_PipelineFormA4(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BitPlane page = FormPagePlane();
    EngineState engine;
    state.ResumeTiming();
    if constexpr (kEnhanced) {
      RunEnhancedPipeline(engine, page, kOptions);
    } else {
      RunRemovalPipeline(engine, page);
    }
    benchmark::DoNotOptimize(page.pixels.data());
  }
}
BENCHMARK(BM_PipelineFormA4<false>)
    ->Name("BM_ClassicPipelineFormA4")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineFormA4<true>)
    ->Name("BM_EnhancedPipelineFormA4")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
