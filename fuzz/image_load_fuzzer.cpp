// Feeds arbitrary bytes to the image layer's loader. The first byte picks the
// format code tried first (the loader falls back to detection from the
// content); the rest is the file.
//
// Checks: a failed load says why; a loaded image is consistent (depth,
// stride, buffer and palette sizes, size limit) and survives the trip through
// the 1-bit reduction, a packed DIB and back, and a removal run.
#include <cstdint>
#include <cstring>

#include "fuzz_checks.h"
#include "image_checks.h"
#include "imagekit/imagekit.h"
#include "ostrel/ostrel.h"

namespace {

using ostrel::fuzz::CheckConsistent;
using ostrel::fuzz::Require;
using ostrel::fuzz::SameColours;

// Removal runs are skipped on larger pages to keep the executions fast.
constexpr std::int64_t kMaxPixelsForRemoval = std::int64_t{1} << 20;

void RunRemoval(GMEM_HANDLE dib) {
  OSR_Session* session = OSR_Init();
  Require(OSR_Run(session, dib, nullptr) == OSR_OK, "a 1-bit DIB of the image layer is accepted");
  GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
  const imagekit::LoadResult back = imagekit::CreateFromDib(result);
  Require(back.ok(), "the result DIB reads back");
  Require(OSR_DestroyRemoveBoxesImage(result) == nullptr, "result freed");
  OSR_Done(session);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t liveBefore = gmem_live_blocks();
  const auto format = static_cast<imagekit::Format>(data[0] % 16);
  const imagekit::LoadResult loaded = imagekit::LoadFromMemory(data + 1, size - 1, format);
  if (!loaded.ok()) {
    Require(!loaded.error.empty(), "a failed load says why");
    return 0;
  }
  CheckConsistent(loaded.image);

  const imagekit::Image mono = imagekit::ReduceTo1Bit(loaded.image);
  CheckConsistent(mono);
  Require(mono.bitsPerPixel == 1, "reduced to 1 bit");

  GMEM_HANDLE dib = imagekit::CopyToDib(loaded.image);
  Require(dib != nullptr, "copy to a DIB");
  const imagekit::LoadResult copy = imagekit::CreateFromDib(dib);
  Require(copy.ok() && SameColours(copy.image, loaded.image), "the DIB round trip keeps colours");
  Require(gmem_free(dib) == nullptr, "DIB freed");

  if (std::int64_t{mono.width} * mono.height <= kMaxPixelsForRemoval) {
    GMEM_HANDLE monoDib = imagekit::CopyToDib(mono);
    Require(monoDib != nullptr, "copy of the 1-bit image to a DIB");
    RunRemoval(monoDib);
    Require(gmem_free(monoDib) == nullptr, "1-bit DIB freed");
  }
  Require(gmem_live_blocks() == liveBefore, "no block leaked");
  return 0;
}
