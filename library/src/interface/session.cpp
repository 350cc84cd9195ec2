// SPDX-License-Identifier: Apache-2.0
#include "interface/session.h"

#include "interface/packed_dib.h"
#include "interface/session_table.h"
#include "pipelines/classic_pipeline.h"

namespace ostrel::interface {

std::int32_t RunSession(OSR_Session& session, GMEM_HANDLE dib, std::int64_t refuseAllocationAt,
                        std::int64_t* requestsMade, const RunPause& pause) {
  // Empty the session. An earlier result block is the caller's and is only forgotten.
  session.sourceBitmap.reset();
  session.resultImage = nullptr;
  if (pause) pause(RunStage::kStarted);

  engine::EngineState state(engine::kDefaultEngineParams,
                            engine::AllocationGuard(refuseAllocationAt));
  struct ReportRequests {
    const engine::EngineState& state;
    std::int64_t* out;
    ~ReportRequests() {
      if (out) *out = state.allocation.requests();
    }
  } report{state, requestsMade};

  DibReadResult input = MonoBitmapFromDib(dib, state.allocation);
  if (!input.bitmap) return OSR_BAD_INPUT;
  session.sourceBitmap = std::move(input.bitmap);

  state.findCells = false;  // the five exports hand back pixels only
  if (engine::ProcessMonoBitmap(*session.sourceBitmap, state) != engine::kProcessDone) {
    session.sourceBitmap.reset();
    return OSR_NO_MEMORY;
  }
  session.sourceBitmap->polarity = 0;  // the pixels now hold ink as 1
  // Nothing reads the run's maps and lists any more: released before the
  // result block is made, so that block can take their memory.
  engine::ResetEngineState(state);

  GMEM_HANDLE result = MonoBitmapToDib(*session.sourceBitmap, input.topDown, state.allocation);
  if (!result) {
    session.sourceBitmap.reset();
    return OSR_NO_MEMORY;
  }
  if (pause) pause(RunStage::kResultMade);
  session.resultImage = result;
  return OSR_OK;
}

std::int32_t RunOnHandle(OSR_Session* handle, GMEM_HANDLE dib, const RunPause& pause) {
  const std::shared_ptr<OSR_Session> session = FindSession(handle);
  if (!session) return OSR_NO_SESSION;
  std::int32_t code = OSR_NO_MEMORY;
  try {
    code = RunSession(*session, dib, 0, nullptr, pause);
  } catch (...) {
    session->sourceBitmap.reset();
    session->resultImage = nullptr;
  }
  // Ended while running: nobody can fetch the result any more.
  const std::lock_guard<std::mutex> lock(session->endMutex);
  if (!session->ended) return code;
  if (session->resultImage) gmem_free(session->resultImage);
  session->resultImage = nullptr;
  session->sourceBitmap.reset();
  return OSR_NO_SESSION;
}

}  // namespace ostrel::interface
