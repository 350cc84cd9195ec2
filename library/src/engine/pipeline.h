// The removal pipeline: the spine that runs line detection, box detection and
// box erasure in order on one image.
#pragma once

#include "engine/bit_plane.h"
#include "engine/engine_state.h"
#include "engine/mono_bitmap.h"

namespace ostrel::engine {

// Makes the WorkImage of `bitmap`, runs the pipeline on it with `state` and
// copies the result back into the bitmap (ink as 1 from then on).
// Returns 0, or 1 when the WorkImage cannot be made (bitmap and state untouched).
int ProcessMonoBitmap(MonoBitmap& bitmap, EngineState& state);

// Runs the stages on the WorkImage in place, with minLineLength and
// maxRunHeight set for detection and restored before erasure. Always 0.
int RunRemovalPipeline(EngineState& state, BitPlane& workImage);

// Releases what a previous run left: the SegmentList and both EdgeMaps. Always 0.
int ResetEngineState(EngineState& state);

}  // namespace ostrel::engine
