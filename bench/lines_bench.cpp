// SPDX-License-Identifier: Apache-2.0
// Line detection on a generated 300-dpi A4 form page (2480 x 3508 pixels):
// the evidence maps, tracing and grouping, and their plain reference forms.
#include <benchmark/benchmark.h>

#include <bit>
#include <random>

#include "engine/engine_state.h"
#include "form_page.h"
#include "lines/evidence_maps.h"
#include "lines/lines.h"
#include "lines/segment_tracing.h"
#include "stage_runs.h"
#include "support/drawing.h"

namespace {

using namespace ostrel;
using namespace ostrel::engine;

constexpr std::int32_t kPageWidth = 2480;   // pixels, A4 at 300 dpi
constexpr std::int32_t kPageHeight = 3508;  // rows

// Rows of character boxes down the page, a few long rules, and written
// strokes inside the boxes.
MonoImage FormPage() {
  MonoImage page = testing::BlankImage(kPageWidth, kPageHeight);
  std::mt19937 random(1);
  for (std::int32_t i = 0; i < 26; ++i) {
    testing::BoxRowSpec row;
    row.x = 120 + (i % 3) * 8;
    row.y = 200 + i * 120;
    row.boxes = 20;
    row.boxWidth = 106;
    row.boxHeight = 80;
    row.thickness = 3 + i % 3;
    testing::DrawBoxRow(page, row);
    for (std::int32_t b = 0; b < row.boxes; ++b) {
      if (random() % 3 == 0) continue;
      const std::int32_t x = row.x + b * row.boxWidth + 20;
      const std::int32_t y = row.y + 15;
      for (std::int32_t k = 0; k < 50; ++k) {  // a slanted stroke and a bar
        testing::FillRect(page, x + k / 2, y + k, x + k / 2 + 3, y + k);
      }
      testing::FillRect(page, x + 10, y + 25, x + 50, y + 28);
    }
  }
  for (std::int32_t y : {80, 3300, 3400}) testing::FillRect(page, 100, y, 2380, y + 2);
  return page;
}

const BitPlane& PagePlane() {
  static const BitPlane plane = testing::ToPlane(FormPage());
  return plane;
}

// At the classic density threshold (8) and at the enhanced one (3).
void BM_ReducedMap(benchmark::State& s) {
  AllocationGuard guard;
  for (auto _ : s) {
    BitPlane map;
    BuildReducedMap(PagePlane(), static_cast<std::int32_t>(s.range(0)), map, guard);
    benchmark::DoNotOptimize(map.pixels.data());
  }
}
BENCHMARK(BM_ReducedMap)->Arg(8)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_ReducedMapPlain(benchmark::State& s) {
  AllocationGuard guard;
  for (auto _ : s) {
    BitPlane map;
    BuildReducedMapPlain(PagePlane(), 8, map, guard);
    benchmark::DoNotOptimize(map.pixels.data());
  }
}
BENCHMARK(BM_ReducedMapPlain)->Unit(benchmark::kMicrosecond);

void BM_EdgeMaps(benchmark::State& s) {
  AllocationGuard guard;
  BitPlane reduced;
  BuildReducedMap(PagePlane(), 8, reduced, guard);
  ClearReducedMapBorder(reduced);
  for (auto _ : s) {
    BitPlane transitions, topEdges;
    BuildEdgeMap(reduced, EdgeMapKind::kTransition, transitions, guard);
    BuildEdgeMap(reduced, EdgeMapKind::kTopEdge, topEdges, guard);
    benchmark::DoNotOptimize(topEdges.pixels.data());
  }
}
BENCHMARK(BM_EdgeMaps)->Unit(benchmark::kMicrosecond);

// Maps, tracing and grouping together: the whole of line detection.
void BM_BuildLineEvidence(benchmark::State& s) {
  EngineState state;
  std::size_t lines = 0;
  for (auto _ : s) {
    ostrel::bench::DetectLines(state, PagePlane());
    lines = 0;
    for (const LineSegment* line = state.segmentList; line; line = line->next) ++lines;
  }
  s.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_BuildLineEvidence)->Unit(benchmark::kMicrosecond);

// The same on the A4 form page of the removal benchmark.
void BM_BuildLineEvidenceFormA4(benchmark::State& s) {
  static const BitPlane plane = testing::ToPlane(ostrel::bench::MakeFormPage());
  EngineState state;
  std::size_t lines = 0;
  for (auto _ : s) {
    ostrel::bench::DetectLines(state, plane);
    lines = 0;
    for (const LineSegment* line = state.segmentList; line; line = line->next) ++lines;
  }
  s.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_BuildLineEvidenceFormA4)->Unit(benchmark::kMicrosecond);

// Tracing alone, with either scan of the working copy (the TransitionMap is
// restored outside the timing for each round).
void TraceOnly(benchmark::State& s, ScanMode mode) {
  EngineState state;
  ostrel::bench::DetectLines(state, PagePlane());
  const std::vector<std::uint8_t> untraced = [&] {
    AllocationGuard guard;
    BitPlane reduced, transitions;
    BuildReducedMap(PagePlane(), 8, reduced, guard);
    ClearReducedMapBorder(reduced);
    BuildEdgeMap(reduced, EdgeMapKind::kTransition, transitions, guard);
    return transitions.pixels;
  }();
  for (auto _ : s) {
    s.PauseTiming();
    state.records.FreeSegmentList(state.segmentList);
    state.transitionMap.pixels = untraced;
    s.ResumeTiming();
    TraceLineSegments(PagePlane(), state.transitionMap, DetectionParams(), state.records,
                      state.segmentList, MapOrigin::kAny, mode);
  }
  std::size_t transitions = 0;
  for (const std::uint8_t byte : untraced)
    transitions += static_cast<std::size_t>(std::popcount(byte));
  s.counters["transitions"] = static_cast<double>(transitions);
}
void BM_TraceWordSkipping(benchmark::State& s) {
  TraceOnly(s, ScanMode::kWordSkipping);
}
void BM_TracePlain(benchmark::State& s) {
  TraceOnly(s, ScanMode::kPlain);
}
BENCHMARK(BM_TraceWordSkipping)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TracePlain)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
