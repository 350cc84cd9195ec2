// SPDX-License-Identifier: Apache-2.0
// The five exported functions: a thin C shell over the session and the
// engine. No exception leaves this file.
#include <memory>

#include "interface/session.h"
#include "interface/session_table.h"
#include "ostrel/ostrel.h"

extern "C" {

// Sessions cross the boundary as validated handles (session_table.h): a
// null, unknown or ended handle is answered as a null one and touches nothing.

OSR_EXPORT OSR_Session* OSR_API OSR_Init(void) {
  return ostrel::interface::OpenSession();
}

OSR_EXPORT void OSR_API OSR_Done(OSR_Session* handle) {
  // Releases the session and its bitmap; the result block stays the caller's,
  // but for that of a run still under way, which the run frees.
  ostrel::interface::CloseSession(handle);
}

OSR_EXPORT int32_t OSR_API OSR_Run(OSR_Session* handle, GMEM_HANDLE dib, void* /*reserved*/) {
  try {
    return ostrel::interface::RunOnHandle(handle, dib);
  } catch (...) {
    return OSR_NO_MEMORY;
  }
}

OSR_EXPORT GMEM_HANDLE OSR_API OSR_GetRemoveBoxesImage(OSR_Session* handle) {
  const std::shared_ptr<OSR_Session> session = ostrel::interface::FindSession(handle);
  return session ? session->resultImage : nullptr;
}

OSR_EXPORT GMEM_HANDLE OSR_API OSR_DestroyRemoveBoxesImage(GMEM_HANDLE result) {
  return result ? gmem_free(result) : nullptr;
}

}  // extern "C"
