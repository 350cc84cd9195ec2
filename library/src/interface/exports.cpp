// The five exported functions: a thin C shell over the session and the
// engine. No exception leaves this file.
#include <memory>
#include <new>

#include "interface/session.h"
#include "ostrel/ostrel.h"

extern "C" {

OSR_EXPORT OSR_Session* OSR_API OSR_Init(void) {
  // Ownership passes to the caller until OSR_Done takes it back.
  return std::unique_ptr<OSR_Session>(new (std::nothrow) OSR_Session).release();
}

OSR_EXPORT void OSR_API OSR_Done(OSR_Session* session) {
  // Releases the session and its bitmap; the result block stays the caller's.
  std::unique_ptr<OSR_Session> owned(session);
}

OSR_EXPORT int32_t OSR_API OSR_Run(OSR_Session* session, GMEM_HANDLE dib, void* /*reserved*/) {
  if (!session) return OSR_NO_SESSION;
  try {
    return ostrel::interface::RunSession(*session, dib);
  } catch (...) {
    session->sourceBitmap.reset();
    session->resultImage = nullptr;
    return OSR_NO_MEMORY;
  }
}

OSR_EXPORT GMEM_HANDLE OSR_API OSR_GetRemoveBoxesImage(OSR_Session* session) {
  return session ? session->resultImage : nullptr;
}

OSR_EXPORT GMEM_HANDLE OSR_API OSR_DestroyRemoveBoxesImage(GMEM_HANDLE result) {
  return result ? gmem_free(result) : nullptr;
}

}  // extern "C"
