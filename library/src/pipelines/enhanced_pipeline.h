/* SPDX-License-Identifier: Apache-2.0 */
// The enhanced removal pipeline: the classic line detection with the options'
// density and run height, the enhanced box detection, then erasure.
#pragma once

#include "engine/bit_plane.h"
#include "engine/engine_state.h"
#include "engine/mono_bitmap.h"
#include "ostrel/ostrel.hpp"

namespace ostrel::engine {

// As ProcessMonoBitmap, with the enhanced pipeline.
int ProcessMonoBitmapEnhanced(MonoBitmap& bitmap, EngineState& state,
                              const EnhancedOptions& options);

// The values line detection runs on in the enhanced mode: the classic
// detection values with the options' density and run height.
EngineParams EnhancedDetectionParams(const EngineParams& stored, const EnhancedOptions& options);

// Line detection on EnhancedDetectionParams, enhanced box detection, then
// enhanced erasure, on the WorkImage in place; the maps and lists stay in
// `state` for the caller to read.
void RunEnhancedPipeline(EngineState& state, BitPlane& workImage, const EnhancedOptions& options);

}  // namespace ostrel::engine
