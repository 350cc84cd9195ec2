// SPDX-License-Identifier: Apache-2.0
// Fuzzes the image layer's 1-bit reduction and its packed-DIB conversions.
//
// The first byte chooses the mode:
//  - odd: the rest is a packed DIB block of any content for CreateFromDib,
//    which must either fail with a reason or give a consistent image;
//  - even: the rest describes an image (depth, size, palette, pixels) that is
//    reduced to 1 bit, pixel by pixel against the threshold rule, copied to a
//    DIB and back (colours kept), and run through a removal (no ink added).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_checks.h"
#include "imagekit/imagekit.h"
#include "ostrel/ostrel.h"

namespace {

using imagekit::Image;
using imagekit::Rgb;
using ostrel::fuzz::Le32;
using ostrel::fuzz::Require;

// Reads bytes from the input, then zeros once it is used up.
class ByteSource {
 public:
  ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::size_t Remaining() const { return size_ - pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

void CheckConsistent(const Image& image) {
  Require(image.width > 0 && image.height > 0, "size");
  Require(image.bitsPerPixel == 1 || image.bitsPerPixel == 8 || image.bitsPerPixel == 24, "depth");
  Require(image.stride == Image::StrideFor(image.width, image.bitsPerPixel), "stride");
  Require(image.pixels.size() == static_cast<std::size_t>(image.stride) * image.height, "buffer");
  const std::size_t paletteSize = image.bitsPerPixel == 1 ? 2 : image.bitsPerPixel == 8 ? 256 : 0;
  Require(image.palette.size() == paletteSize, "palette size");
}

Image Describe(ByteSource& in) {
  Image image;
  const std::uint8_t depthCode = in.Next();
  image.bitsPerPixel = depthCode % 3 == 0 ? 1 : depthCode % 3 == 1 ? 8 : 24;
  image.width = 1 + in.Next();  // 1 .. 256: every pixel is checked several times
  image.height = 1 + in.Next();
  image.stride = Image::StrideFor(image.width, image.bitsPerPixel);
  if (image.bitsPerPixel == 1) {
    for (int i = 0; i < 2; ++i) image.palette.push_back({in.Next(), in.Next(), in.Next()});
  } else if (image.bitsPerPixel == 8) {
    // A grey palette, or colours from the input when the first byte says so.
    const bool grey = in.Next() % 2 == 0;
    for (int i = 0; i < 256; ++i) {
      const auto g = static_cast<std::uint8_t>(i);
      image.palette.push_back(grey ? Rgb{g, g, g} : Rgb{in.Next(), in.Next(), in.Next()});
    }
  }
  image.pixels.resize(static_cast<std::size_t>(image.stride) * image.height);
  // The pixels repeat the remaining input, so short inputs still make full pages.
  std::vector<std::uint8_t> pattern;
  while (in.Remaining() > 0 && pattern.size() < 4096) pattern.push_back(in.Next());
  if (!pattern.empty()) {
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
      image.pixels[i] = pattern[i % pattern.size()];
  }
  return image;
}

bool IsBlack(Rgb c) {
  return c.red + c.green + c.blue <= 382;
}

void CheckReduction(const Image& image, const Image& mono) {
  CheckConsistent(mono);
  Require(mono.bitsPerPixel == 1 && mono.width == image.width && mono.height == image.height,
          "reduced to 1 bit, same size");
  if (image.bitsPerPixel == 1) {
    Require(mono == image, "a 1-bit image is returned as it is");
    return;
  }
  Require(mono.palette[0] == (Rgb{0, 0, 0}) && mono.palette[1] == (Rgb{255, 255, 255}),
          "palette black, white");
  for (std::int32_t y = 0; y < image.height; ++y) {
    for (std::int32_t x = 0; x < image.width; ++x) {
      Require(mono.IndexAt(x, y) == (IsBlack(image.ColorAt(x, y)) ? 0 : 1), "threshold rule");
    }
  }
}

void CheckRoundTrip(const Image& image) {
  GMEM_HANDLE dib = imagekit::CopyToDib(image);
  Require(dib != nullptr, "copy to a DIB");
  {
    const auto* p = static_cast<const std::uint8_t*>(gmem_lock(dib));
    Require(p != nullptr && gmem_size(dib) >= 40, "DIB block");
    Require(Le32(p) == 40 && static_cast<std::int32_t>(Le32(p + 4)) == image.width &&
                static_cast<std::int32_t>(Le32(p + 8)) == image.height,
            "DIB header: 40 bytes, positive width and height");
    if (image.bitsPerPixel == 1) Require(Le32(p + 32) == 2, "two colours for 1 bit");
    gmem_unlock(dib);
  }
  const imagekit::LoadResult back = imagekit::CreateFromDib(dib);
  Require(back.ok(), "the DIB reads back");
  CheckConsistent(back.image);
  for (std::int32_t y = 0; y < image.height; ++y) {
    for (std::int32_t x = 0; x < image.width; ++x) {
      Require(back.image.ColorAt(x, y) == image.ColorAt(x, y), "colours kept");
    }
  }
  Require(gmem_free(dib) == nullptr, "DIB freed");
}

// The library takes the set bits (index 1) as ink unless palette entry 0 is
// pure black, in which case the clear bits are ink; its result is always
// white, black with set bits as ink.
void CheckRemoval(const Image& mono) {
  GMEM_HANDLE dib = imagekit::CopyToDib(mono);
  OSR_Session* session = OSR_Init();
  Require(OSR_Run(session, dib, nullptr) == OSR_OK, "the 1-bit DIB is accepted");
  GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
  const imagekit::LoadResult back = imagekit::CreateFromDib(result);
  Require(back.ok() && back.image.width == mono.width && back.image.height == mono.height,
          "the result reads back at the same size");
  const std::uint8_t inkIndex = mono.palette[0] == (Rgb{0, 0, 0}) ? 0 : 1;
  for (std::int32_t y = 0; y < mono.height; ++y) {
    for (std::int32_t x = 0; x < mono.width; ++x) {
      const bool inkAfter = back.image.ColorAt(x, y) == (Rgb{0, 0, 0});
      Require(!inkAfter || mono.IndexAt(x, y) == inkIndex, "the removal adds no ink");
    }
  }
  OSR_DestroyRemoveBoxesImage(result);
  OSR_Done(session);
  gmem_free(dib);
}

void FuzzRawDib(const std::uint8_t* data, std::size_t size) {
  GMEM_HANDLE block = gmem_alloc(size);
  Require(block != nullptr, "block");
  if (size > 0) std::memcpy(gmem_lock(block), data, size);
  gmem_unlock(block);
  const imagekit::LoadResult read = imagekit::CreateFromDib(block);
  if (read.ok()) {
    CheckConsistent(read.image);
  } else {
    Require(!read.error.empty(), "a failed read says why");
  }
  Require(gmem_unlock(block) == -1, "the block is left unlocked");
  Require(gmem_free(block) == nullptr, "block freed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t liveBefore = gmem_live_blocks();
  if (data[0] % 2 == 1) {
    FuzzRawDib(data + 1, size - 1);
  } else {
    ByteSource in(data + 1, size - 1);
    const Image image = Describe(in);
    const Image mono = imagekit::ReduceTo1Bit(image);
    CheckReduction(image, mono);
    CheckRoundTrip(image);
    CheckRoundTrip(mono);
    CheckRemoval(mono);
  }
  Require(gmem_live_blocks() == liveBefore, "no block leaked");
  return 0;
}
