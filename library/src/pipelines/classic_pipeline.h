/* SPDX-License-Identifier: Apache-2.0 */
// The removal pipeline: the spine that runs line detection, box detection and
// box erasure in order on one image.
//
// Who writes and who reads each record of a run (EngineState):
//
//   WorkImage ──> BuildLineEvidence ──> TransitionMap, TopEdgeMap, SegmentList
//   WorkImage, SegmentList ──> DetectBoxRows ──> BoxRowList (+ split-off lines
//                                                 appended to the SegmentList)
//   BoxRowList, TransitionMap, TopEdgeMap ──> EraseBoxRows ──> WorkImage
//
// Detection runs on DetectionParams() of the stored EngineParams; erasure
// reads only the stored erase selection. Every record comes from the run's
// RecordStore.
#pragma once

#include "engine/bit_plane.h"
#include "engine/engine_state.h"
#include "engine/mono_bitmap.h"

namespace ostrel::engine {

// Result codes of ProcessMonoBitmap.
inline constexpr int kProcessDone = 0;
inline constexpr int kProcessNoWorkImage = 1;

// Makes the WorkImage of `bitmap`, runs the pipeline on it with `state` and
// copies the result back into the bitmap (ink as 1 from then on). Returns
// kProcessDone, or kProcessNoWorkImage when the WorkImage cannot be made
// (bitmap and state untouched).
int ProcessMonoBitmap(MonoBitmap& bitmap, EngineState& state);

// Runs the stages on the WorkImage in place; the maps and lists they build
// stay in `state` for the caller to read.
void RunRemovalPipeline(EngineState& state, BitPlane& workImage);

// Releases what a run left: the SegmentList, both evidence maps and the
// BoxRowList.
void ResetEngineState(EngineState& state);

}  // namespace ostrel::engine
