// SPDX-License-Identifier: Apache-2.0
// The plain forms of the map builders: every position visited on its own,
// as a reference for the word-at-a-time builders.
#include "engine/pop_count.h"
#include "lines/evidence_maps.h"

namespace ostrel::engine {

// The plain builders visit one position at a time. A ReducedMap column stands for one WorkImage
// byte, so a WorkImage stride of 20 gives 20 columns in a map stride of 20 / 8 + 1 = 3 bytes. Each
// build allocates first and returns false, with nothing set, when that fails; the edge maps then
// compare each map row with the row below it.
bool AllocateReducedMapPlane(const BitPlane& workImage, BitPlane& map, AllocationGuard& guard) {
  return AllocatePlane(map, workImage.stride, workImage.height, workImage.stride / 8 + 1, guard);
}

void FillReducedMapPlain(const BitPlane& workImage, std::int32_t threshold, BitPlane& reducedMap) {
  const std::int32_t rows = workImage.height;
  for (std::int32_t r = 0; r < rows; ++r) {
    BitCursor column = BitCursor::At(reducedMap, 0, r);
    for (std::int32_t c = 0; c < workImage.stride; ++c) {
      // A byte with at least `threshold` ink pixels sets its column, so a threshold of 0 or less
      // sets every column.
      if (InkPixels(ByteAt(workImage, r, c)) >= threshold) column.Set(reducedMap);
      column.StepRight();
    }
  }
}

bool BuildReducedMapPlain(const BitPlane& workImage, std::int32_t threshold, BitPlane& reducedMap,
                          AllocationGuard& guard) {
  if (!AllocateReducedMapPlane(workImage, reducedMap, guard)) return false;
  FillReducedMapPlain(workImage, threshold, reducedMap);
  return true;
}

bool BuildEdgeMapPlain(const BitPlane& reducedMap, EdgeMapKind kind, BitPlane& edgeMap,
                       AllocationGuard& guard) {
  if (!AllocatePlane(edgeMap, reducedMap.width, reducedMap.height, reducedMap.stride, guard)) {
    return false;
  }
  const std::int32_t rows = reducedMap.height;
  // Stopping at rows - 1 leaves the last row clear, and a map of fewer than two rows stays all
  // clear.
  for (std::int32_t r = 0; r + 1 < rows; ++r) {
    // All 8 * stride columns are visited, including those past `width`.
    for (std::int32_t c = 0; c < 8 * reducedMap.stride; ++c) {
      const bool here = TestBit(reducedMap, c, r);
      const bool below = TestBit(reducedMap, c, r + 1);
      // Row values 0 then 1 set both kinds, while 1 then 0 sets only the TransitionMap.
      const bool set = kind == EdgeMapKind::kTransition ? here != below : !here && below;
      if (set) SetBit(edgeMap, c, r);
    }
  }
  return true;
}

}  // namespace ostrel::engine
