// SPDX-License-Identifier: Apache-2.0
#include "codecs/pdf/pdf_jbig2.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef IMAGEKIT_HAVE_JBIG2DEC
extern "C" {
#include <jbig2.h>
}
#endif

namespace imagekit::detail {

#ifdef IMAGEKIT_HAVE_JBIG2DEC
namespace {

// The decoder's allocations of one image may total at most this many bytes:
// a few bytes of data can describe a huge page.
constexpr std::size_t kMaxDecoderBytes = std::size_t{768} << 20;
// What the decoder may use beside a small page's bitmaps: its tables and
// symbol dictionaries.
constexpr std::size_t kDecoderSlack = std::size_t{32} << 20;

// Allocations carry their size in front, so the total can be kept.
struct CappedAllocator {
  Jbig2Allocator base;  // first: the decoder passes a pointer to it
  std::size_t used = 0;
  std::size_t cap = kMaxDecoderBytes;
};
constexpr std::size_t kHeader = 16;

void* Allocate(Jbig2Allocator* allocator, std::size_t size) {
  auto* capped = reinterpret_cast<CappedAllocator*>(allocator);
  if (size > capped->cap - capped->used) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  capped->used += size;
  return block + kHeader;
}

void Free(Jbig2Allocator* allocator, void* p) {
  if (!p) return;
  auto* capped = reinterpret_cast<CappedAllocator*>(allocator);
  unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  capped->used -= size;
  std::free(block);
}

void* Reallocate(Jbig2Allocator* allocator, void* p, std::size_t size) {
  if (!p) return Allocate(allocator, size);
  auto* capped = reinterpret_cast<CappedAllocator*>(allocator);
  unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
  std::size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  if (size > old && size - old > capped->cap - capped->used) return nullptr;
  auto* moved = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (!moved) return nullptr;
  std::memcpy(moved, &size, sizeof size);
  capped->used = capped->used - old + size;
  return moved + kHeader;
}

void NoteError(void* data, const char* message, Jbig2Severity severity, std::uint32_t) {
  auto* first = static_cast<std::string*>(data);
  if (severity == JBIG2_SEVERITY_FATAL && first->empty() && message) *first = message;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The page size that the page information segment of an embedded stream
// declares: segment headers are walked up to it. False when the stream
// has none that can be reached (the decoder then judges it).
bool DeclaredPageSize(const std::vector<std::uint8_t>& data, std::uint32_t& width,
                      std::uint32_t& height) {
  constexpr int kPageInformation = 48;
  constexpr std::uint32_t kUnknownLength = 0xffffffff;
  const std::size_t size = data.size();
  std::size_t at = 0;
  while (at + 6 <= size) {
    const std::uint32_t number = BigEndian32(&data[at]);
    const std::uint8_t flags = data[at + 4];
    at += 5;
    // Referred-to segments: a count in the top three bits, or a long form.
    std::uint64_t referred = data[at] >> 5;
    if (referred == 7) {
      if (at + 4 > size) return false;
      referred = BigEndian32(&data[at]) & 0x1fffffff;
      at += 4 + (referred + 8) / 8;
    } else {
      ++at;
    }
    const std::uint64_t numberBytes = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
    at += referred * numberBytes;
    at += (flags & 0x40) ? 4 : 1;  // page association
    if (at + 4 > size) return false;
    const std::uint32_t length = BigEndian32(&data[at]);
    at += 4;
    if ((flags & 0x3f) == kPageInformation) {
      if (at + 8 > size) return false;
      width = BigEndian32(&data[at]);
      height = BigEndian32(&data[at + 4]);
      return true;
    }
    if (length == kUnknownLength || length > size - at) return false;
    at += length;
  }
  return false;
}

}  // namespace

bool HaveJbig2Decoder() {
  return true;
}

bool DecodeJbig2(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& globals,
                 std::int32_t width, std::int32_t height, std::vector<std::uint8_t>& rows,
                 std::string& error) {
  // A page that differs from the image's dictionary is refused before the
  // decoder allocates it; a page of unknown height (striped) must match in
  // width.
  constexpr std::uint32_t kUnknownHeight = 0xffffffff;
  std::uint32_t pageWidth = 0, pageHeight = 0;
  if (DeclaredPageSize(data, pageWidth, pageHeight) &&
      (pageWidth != static_cast<std::uint32_t>(width) ||
       (pageHeight != kUnknownHeight && pageHeight != static_cast<std::uint32_t>(height)))) {
    error = "the JBIG2 page of " + std::to_string(pageWidth) + " x " + std::to_string(pageHeight) +
            " pixels differs from the image's " + std::to_string(width) + " x " +
            std::to_string(height);
    return false;
  }
  // The decoder holds the page, a region or two of it and the symbols: a
  // few times the page's bytes, so regions that declare more are refused.
  const std::size_t pageBytes =
      (static_cast<std::size_t>(width) + 7) / 8 * static_cast<std::size_t>(height);
  CappedAllocator allocator{
      {Allocate, Free, Reallocate}, 0, std::min(kMaxDecoderBytes, 4 * pageBytes + kDecoderSlack)};
  std::string fatal;
  Jbig2GlobalCtx* globalContext = nullptr;
  if (!globals.empty()) {
    Jbig2Ctx* context =
        jbig2_ctx_new(&allocator.base, JBIG2_OPTIONS_EMBEDDED, nullptr, NoteError, &fatal);
    if (!context) {
      error = "cannot start the JBIG2 decoder";
      return false;
    }
    jbig2_data_in(context, globals.data(), globals.size());
    globalContext = jbig2_make_global_ctx(context);
  }
  Jbig2Ctx* context =
      jbig2_ctx_new(&allocator.base, JBIG2_OPTIONS_EMBEDDED, globalContext, NoteError, &fatal);
  bool ok = false;
  if (context) {
    Jbig2Image* page = nullptr;
    if (jbig2_data_in(context, data.data(), data.size()) >= 0 &&
        jbig2_complete_page(context) >= 0) {
      page = jbig2_page_out(context);
    }
    if (page && page->width == static_cast<std::uint32_t>(width) &&
        page->height == static_cast<std::uint32_t>(height)) {
      const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
      rows.assign(rowBytes * static_cast<std::size_t>(height), 0);
      for (std::int32_t y = 0; y < height; ++y) {
        std::memcpy(rows.data() + static_cast<std::size_t>(y) * rowBytes,
                    page->data + static_cast<std::size_t>(y) * page->stride, rowBytes);
      }
      ok = true;
    } else if (page) {
      error = "the JBIG2 page's size differs from the image's";
    }
    if (page) jbig2_release_page(context, page);
    jbig2_ctx_free(context);
  }
  if (globalContext) jbig2_global_ctx_free(globalContext);
  if (!ok && error.empty()) {
    error = "cannot decode the JBIG2 data" + (fatal.empty() ? std::string() : ": " + fatal);
  }
  return ok;
}

#else

bool HaveJbig2Decoder() {
  return false;
}

bool DecodeJbig2(const std::vector<std::uint8_t>&, const std::vector<std::uint8_t>&, std::int32_t,
                 std::int32_t, std::vector<std::uint8_t>&, std::string& error) {
  error = "this build has no JBIG2 decoder";
  return false;
}

#endif

}  // namespace imagekit::detail
