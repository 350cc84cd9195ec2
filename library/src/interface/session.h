/* SPDX-License-Identifier: Apache-2.0 */
// RemovalSession: what OSR_Init hands out. Holds the image of the last run
// and the handle of its result block (which the library never frees).
#pragma once

#include <memory>

#include "engine/mono_bitmap.h"
#include "ostrel/gmem.h"
#include "ostrel/ostrel.h"

struct OSR_Session {
  std::unique_ptr<ostrel::engine::MonoBitmap> sourceBitmap;
  GMEM_HANDLE resultImage = nullptr;
};

namespace ostrel::interface {

// The body of OSR_Run. Tests may refuse the run's n-th allocation request
// (`refuseAllocationAt`, 0: none) and learn how many requests it made.
std::int32_t RunSession(OSR_Session& session, GMEM_HANDLE dib, std::int64_t refuseAllocationAt = 0,
                        std::int64_t* requestsMade = nullptr);

}  // namespace ostrel::interface
