// SPDX-License-Identifier: Apache-2.0
#include "codecs/gif/gif_rows.h"

#ifdef IMAGEKIT_HAVE_GIFLIB
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "limits/page_budget.h"
#include "limits/partial_page.h"
#endif

namespace imagekit::detail {

#ifdef IMAGEKIT_HAVE_GIFLIB
namespace {

// State for giflib's input callback: `at` is the offset of the next unread byte and never passes
// `size`.
struct MemorySource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

// Copies up to `length` bytes, fewer near the end, and returns the count; a negative length copies
// nothing. Example: size 10, at 8, length 4 copies 2 and leaves at at 10.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<MemorySource*>(gif->UserData);
  const std::size_t count =
      std::min(static_cast<std::size_t>(std::max(length, 0)), source->size - source->at);
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// giflib's text for the code, or "GIF error N" when it has none.
std::string GifText(int error) {
  const char* text = GifErrorString(error);
  return text ? text : "GIF error " + std::to_string(error);
}

// Moves to the first frame's descriptor, past any extensions.
bool FirstFrame(GifFileType* gif, std::string& reason) {
  // Each extension is skipped by reading its sub-blocks until `block` is null. Any record other
  // than an image descriptor or extension means no frame came first. Every giflib failure breaks
  // out and reports giflib's own message.
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) break;
      return true;
    }
    if (type != EXTENSION_RECORD_TYPE) {
      reason = "the file holds no frame";
      return false;
    }
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) break;
    while (block) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
        reason = GifText(gif->Error);
        return false;
      }
    }
  }
  reason = GifText(gif->Error);
  return false;
}

}  // namespace

GifRows ReadGifRows(const std::uint8_t* data, std::size_t size) {
  GifRows out;
  MemorySource source{data, size};
  int error = 0;
  GifPtr gif(DGifOpen(&source, ReadFromMemory, &error));
  // A failed open or a missing frame returns with `readable` still false.
  if (!gif || !FirstFrame(gif.get(), out.reason)) return out;
  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  std::string refusal;
  // The 64-bit product keeps Width * Height from overflowing int before it is compared with
  // kMaxPixels.
  if (frame.Width <= 0 || frame.Height <= 0 ||
      std::int64_t{frame.Width} * frame.Height > kMaxPixels ||
      !PageFitsBudget(frame.Width, frame.Height, 8, refusal)) {
    return out;
  }
  Image& image = out.image;
  image.width = frame.Width;
  image.height = frame.Height;
  image.bitsPerPixel = 8;
  image.stride = Image::StrideFor(image.width, 8);
  // Entries past the colour map stay black, so every 8-bit index has a colour.
  image.palette.assign(256, Rgb{0, 0, 0});
  if (colours) {
    for (int i = 0; i < colours->ColorCount && i < 256; ++i) {
      const GifColorType& c = colours->Colors[i];
      image.palette[static_cast<std::size_t>(i)] = Rgb{c.Red, c.Green, c.Blue};
    }
  }
  // Set before any row is read, so a failure below still returns the image with the rows read so
  // far.
  out.readable = true;
  // An interlaced frame's rows come in four passes: 0, 8, 16, ...; 4, 12,
  // ...; 2, 6, ...; 1, 3, ...
  std::vector<std::int32_t> order;
  order.reserve(static_cast<std::size_t>(image.height));
  if (frame.Interlace) {
    for (const auto& [first, step] :
         {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
      for (std::int32_t y = first; y < image.height; y += step) order.push_back(y);
    }
    // The first pass already reaches near the bottom, so every row gets room at once. Example:
    // height 10 reads rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    MakeRoomForRows(image, image.height);
  } else {
    for (std::int32_t y = 0; y < image.height; ++y) order.push_back(y);
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::int32_t y = order[k];
    MakeRoomForRows(image, y + 1);
    GifPixelType* row = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    if (DGifGetLine(gif.get(), row, image.width) == GIF_ERROR) {
      out.reason = GifText(gif->Error);
      return out;
    }
    // An interlaced frame keeps rowsDone at 0 until all its passes are read.
    if (!frame.Interlace) out.rowsDone = y + 1;
  }
  out.rowsDone = image.height;
  return out;
}

#else

// Without giflib, returns an empty result with `readable` false.
GifRows ReadGifRows(const std::uint8_t*, std::size_t) {
  return {};
}

#endif

}  // namespace imagekit::detail
