// SPDX-License-Identifier: Apache-2.0
// Feeds arbitrary bytes to the image layer's loader. The first byte picks the
// format code tried first (the loader falls back to detection from the
// content) in its low four bits, and whether partial pages are accepted in
// the next; the rest is the file. Every page of the file is loaded.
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

// Checks a loaded page and takes it through reduction, a DIB and a removal.
void CheckPage(const imagekit::Image& page) {
  CheckConsistent(page);
  const imagekit::Image mono = imagekit::ReduceTo1Bit(page);
  CheckConsistent(mono);
  Require(mono.bitsPerPixel == 1, "reduced to 1 bit");

  GMEM_HANDLE dib = imagekit::CopyToDib(page);
  Require(dib != nullptr, "copy to a DIB");
  const imagekit::LoadResult copy = imagekit::CreateFromDib(dib);
  Require(copy.ok() && SameColours(copy.image, page), "the DIB round trip keeps colours");
  Require(gmem_free(dib) == nullptr, "DIB freed");

  if (std::int64_t{mono.width} * mono.height <= kMaxPixelsForRemoval) {
    GMEM_HANDLE monoDib = imagekit::CopyToDib(mono);
    Require(monoDib != nullptr, "copy of the 1-bit image to a DIB");
    RunRemoval(monoDib);
    Require(gmem_free(monoDib) == nullptr, "1-bit DIB freed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t liveBefore = gmem_live_blocks();
  const auto format = static_cast<imagekit::Format>(data[0] % 16);
  imagekit::LoadOptions options;
  options.acceptPartialPages = (data[0] & 0x10) != 0;
  const imagekit::PagesResult loaded =
      imagekit::LoadPagesFromMemory(data + 1, size - 1, format, options);
  if (!loaded.ok()) {
    Require(!loaded.error.empty(), "a failed load says why");
    return 0;
  }
  Require(loaded.pages.size() <= static_cast<std::size_t>(imagekit::kMaxPages), "page cap");
  for (const imagekit::Image& page : loaded.pages) CheckPage(page);
  // The first page alone is the first of all pages.
  const imagekit::LoadResult first = imagekit::LoadFromMemory(data + 1, size - 1, format, options);
  Require(first.ok() && first.image == loaded.pages.front(), "the first page loads alone");
  Require(gmem_live_blocks() == liveBefore, "no block leaked");
  return 0;
}
