// SPDX-License-Identifier: Apache-2.0
#include "codecs/pdf/pdf_jbig2.h"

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

// Allocations carry their size in front, so the total can be kept.
struct CappedAllocator {
  Jbig2Allocator base;  // first: the decoder passes a pointer to it
  std::size_t used = 0;
};
constexpr std::size_t kHeader = 16;

void* Allocate(Jbig2Allocator* allocator, std::size_t size) {
  auto* capped = reinterpret_cast<CappedAllocator*>(allocator);
  if (size > kMaxDecoderBytes - capped->used) return nullptr;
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
  if (size > old && size - old > kMaxDecoderBytes - capped->used) return nullptr;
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

}  // namespace

bool HaveJbig2Decoder() {
  return true;
}

bool DecodeJbig2(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& globals,
                 std::int32_t width, std::int32_t height, std::vector<std::uint8_t>& rows,
                 std::string& error) {
  CappedAllocator allocator{{Allocate, Free, Reallocate}};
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
