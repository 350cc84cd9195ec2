// SPDX-License-Identifier: Apache-2.0
// Feeds arbitrary bytes, as the whole of a movable block, to OSR_Run.
//
// Checks on every input: the run is accepted exactly when the bytes form an
// uncompressed 1-bit DIB with two colours whose rows fit in the block; the
// input block comes back unlocked and unchanged; a refused run leaves no
// result. On an accepted run: the result header is the normalised one, the
// result never holds ink that the input did not hold, and the C++ API gives
// the same pixels for the same image; the enhanced rules accept the same
// image and add no ink to it either. No block outlives the input.
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz_checks.h"
#include "ostrel/ostrel.h"
#include "ostrel/ostrel.hpp"

namespace {

using ostrel::fuzz::Le16;
using ostrel::fuzz::Le32;
using ostrel::fuzz::Require;

constexpr std::size_t kPixelOffset = 48;

struct Layout {
  bool accepted = false;
  std::int64_t width = 0, height = 0, stride = 0;
  bool topDown = false;
  bool inkIsZero = false;
};

// What the header says, judged independently of the library's reader.
Layout ReadLayout(const std::uint8_t* data, std::size_t size) {
  Layout layout;
  if (size < kPixelOffset) return layout;
  if (Le32(data) != 40 || Le16(data + 14) != 1 || Le32(data + 16) != 0 || Le32(data + 32) != 2)
    return layout;
  const auto w = static_cast<std::int32_t>(Le32(data + 4));
  const auto h = static_cast<std::int32_t>(Le32(data + 8));
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  if (w == kMin || h == kMin) return layout;
  layout.width = w < 0 ? -std::int64_t{w} : w;
  layout.height = h < 0 ? -std::int64_t{h} : h;
  layout.stride = 4 * ((layout.width + 31) / 32);
  if (layout.height * layout.stride > static_cast<std::int64_t>(size - kPixelOffset)) return layout;
  layout.topDown = h < 0;
  layout.inkIsZero = data[40] == 0 && data[41] == 0 && data[42] == 0;
  layout.accepted = true;
  return layout;
}

void CheckResult(const std::uint8_t* input, const Layout& layout, GMEM_HANDLE result) {
  const auto pixelBytes = static_cast<std::size_t>(layout.height * layout.stride);
  Require(gmem_size(result) == kPixelOffset + pixelBytes, "result block size");
  const auto* out = static_cast<const std::uint8_t*>(gmem_lock(result));
  Require(out != nullptr, "result block locks");

  const auto declaredHeight =
      static_cast<std::uint32_t>(layout.topDown ? -layout.height : layout.height);
  Require(Le32(out) == 40 && Le32(out + 4) == layout.width && Le32(out + 8) == declaredHeight,
          "result size fields");
  Require(Le16(out + 12) == 1 && Le16(out + 14) == 1 && Le32(out + 16) == 0,
          "result layout fields");
  Require(Le32(out + 20) == pixelBytes && Le32(out + 32) == 2 && Le32(out + 36) == 2,
          "result count fields");
  Require(Le32(out + 40) == 0x00FFFFFFu && Le32(out + 44) == 0, "result palette is white, black");

  // Ink as set bits, padding included, as the engine sees it.
  ostrel::MonoImage image;
  image.width = static_cast<std::int32_t>(layout.width);
  image.height = static_cast<std::int32_t>(layout.height);
  image.stride = static_cast<std::int32_t>(layout.stride);
  image.bits.assign(input + kPixelOffset, input + kPixelOffset + pixelBytes);
  if (layout.inkIsZero) {
    for (auto& b : image.bits) b = static_cast<std::uint8_t>(~b);
  }
  for (std::size_t i = 0; i < pixelBytes; ++i) {
    Require((out[kPixelOffset + i] & ~image.bits[i]) == 0, "the result adds no ink");
  }

  const ostrel::RemovalOutcome direct = ostrel::RemoveBoxes(image);
  Require(direct.status == ostrel::Status::kOk, "the C++ API accepts the same image");
  Require(direct.image.bits.size() == pixelBytes &&
              (pixelBytes == 0 ||
               std::memcmp(direct.image.bits.data(), out + kPixelOffset, pixelBytes) == 0),
          "the C++ API gives the same pixels");

  ostrel::RemovalOptions enhanced;
  enhanced.mode = ostrel::RemovalMode::kEnhanced;
  const ostrel::RemovalOutcome improved = ostrel::RemoveBoxes(image, enhanced);
  Require(improved.status == ostrel::Status::kOk, "the enhanced rules accept the same image");
  Require(improved.image.bits.size() == pixelBytes, "the enhanced result has the page's size");
  for (std::size_t i = 0; i < pixelBytes; ++i) {
    Require((improved.image.bits[i] & ~image.bits[i]) == 0, "the enhanced result adds no ink");
  }
  gmem_unlock(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t liveBefore = gmem_live_blocks();
  GMEM_HANDLE input = gmem_alloc(size);
  Require(input != nullptr, "input block");
  if (size > 0) std::memcpy(gmem_lock(input), data, size);
  gmem_unlock(input);

  OSR_Session* session = OSR_Init();
  Require(session != nullptr, "session");
  // The reserved argument is never read: an address that cannot be read
  // would fault if it were.
  void* reserved = reinterpret_cast<void*>(std::uintptr_t{8});
  const std::int32_t code = OSR_Run(session, input, reserved);
  const Layout layout = ReadLayout(data, size);
  Require(code == (layout.accepted ? OSR_OK : OSR_BAD_INPUT), "accepted exactly the valid blocks");

  GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
  Require((result != nullptr) == (code == OSR_OK), "a result exactly after success");
  Require(gmem_unlock(input) == -1, "the input block is left unlocked");
  Require(size == 0 || std::memcmp(gmem_lock(input), data, size) == 0, "the input is unchanged");
  gmem_unlock(input);

  if (result) CheckResult(data, layout, result);

  Require(result == nullptr || OSR_DestroyRemoveBoxesImage(result) == nullptr, "result freed");
  OSR_Done(session);
  Require(gmem_free(input) == nullptr, "input freed");
  Require(gmem_live_blocks() == liveBefore, "no block leaked");
  return 0;
}
