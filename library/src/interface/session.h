/* SPDX-License-Identifier: Apache-2.0 */
// RemovalSession: what OSR_Init hands out. Holds the image of the last run
// and the handle of its result block (which the library frees only when the
// session ends under the run that made it: nobody could fetch it then).
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "engine/mono_bitmap.h"
#include "ostrel/gmem.h"
#include "ostrel/ostrel.h"

struct OSR_Session {
  std::unique_ptr<ostrel::engine::MonoBitmap> sourceBitmap;
  GMEM_HANDLE resultImage = nullptr;
  // Set under `endMutex` when the session ends; a run under way then
  // frees its own result as it finishes.
  std::mutex endMutex;
  bool ended = false;
};

namespace ostrel::interface {

// Points of a run where tests may act, as another thread could.
enum class RunStage {
  kStarted,     // the session emptied, nothing read yet
  kResultMade,  // the result block made, not yet kept by the session
};
using RunPause = std::function<void(RunStage)>;

// The work of OSR_Run on a session. Tests may refuse the run's n-th
// allocation request (`refuseAllocationAt`, 0: none), learn how many
// requests it made, and act at its stages (`pause`).
std::int32_t RunSession(OSR_Session& session, GMEM_HANDLE dib, std::int64_t refuseAllocationAt = 0,
                        std::int64_t* requestsMade = nullptr, const RunPause& pause = {});

// OSR_Run: finds the session of `handle`, runs, and settles the result with
// an end of the session that came while it ran: the result is then freed and
// the code is OSR_NO_SESSION.
std::int32_t RunOnHandle(OSR_Session* handle, GMEM_HANDLE dib, const RunPause& pause = {});

}  // namespace ostrel::interface
