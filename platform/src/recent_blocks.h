/* SPDX-License-Identifier: Apache-2.0 */
// Recently freed blocks of one thread, kept for the next block of the same size.
//
// Images cross the library boundary in blocks of a megabyte or more, made and
// freed once per page. Given back to the heap each time, they are mapped and
// zero-filled by the kernel page by page for every page of a batch. A thread
// keeps its last few freed blocks instead, and a new block of the same size
// is one of them, zero-filled again.
//
// Only blocks of kMinKeptBytes to kMaxKeptBlockBytes are kept, at most kKeptBlocks of them
// and together at most kKeptPagesFactor times the largest the thread has freed
// (never more than kMaxKeptBytes), the oldest going first. A thread's blocks
// are freed when it ends; nothing is shared between threads.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_GMEM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_GMEM_ASAN 1
#endif
#endif
#if defined(OSTREL_GMEM_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace ostrel::gmem {

struct FreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};
using Bytes = std::unique_ptr<unsigned char, FreeDeleter>;

inline constexpr std::size_t kMinKeptBytes = std::size_t{64} << 10;
inline constexpr std::size_t kMaxKeptBlockBytes = std::size_t{8} << 20;
inline constexpr std::size_t kMaxKeptBytes = std::size_t{32} << 20;
inline constexpr std::size_t kKeptPagesFactor = 4;
inline constexpr int kKeptBlocks = 4;

class RecentBlocks {
 public:
  RecentBlocks() = default;
  RecentBlocks(const RecentBlocks&) = delete;
  RecentBlocks& operator=(const RecentBlocks&) = delete;
  ~RecentBlocks() {
    for (Entry& entry : entries_) Drop(entry);
  }

  // A kept block of exactly `bytes` bytes, zero-filled, or null.
  Bytes Take(std::size_t bytes) {
    for (Entry& entry : entries_) {
      if (!entry.bytes || entry.size != bytes) continue;
      Show(entry);
      kept_ -= entry.size;
      std::fill_n(entry.bytes.get(), bytes, static_cast<unsigned char>(0));
      return std::move(entry.bytes);
    }
    return nullptr;
  }

  // Keeps the freed block of `bytes` bytes, or frees it.
  void Keep(Bytes block, std::size_t bytes) {
    if (bytes < kMinKeptBytes || bytes > kMaxKeptBlockBytes) return;
    largest_ = std::max(largest_, bytes);
    const std::size_t limit = std::min(kKeptPagesFactor * largest_, kMaxKeptBytes);
    if (bytes > limit) return;
    Entry* free = FreeEntry();
    while (!free || kept_ + bytes > limit) {
      Drop(Oldest());
      if (!free) free = FreeEntry();
    }
    free->bytes = std::move(block);
    free->size = bytes;
    free->age = ++clock_;
    kept_ += bytes;
    Hide(*free);
  }

 private:
  struct Entry {
    Bytes bytes;  // null when the entry is free
    std::size_t size = 0;
    std::uint64_t age = 0;  // larger is more recent
  };

  Entry* FreeEntry() {
    for (Entry& entry : entries_) {
      if (!entry.bytes) return &entry;
    }
    return nullptr;
  }
  Entry* Oldest() {
    Entry* oldest = nullptr;
    for (Entry& entry : entries_) {
      if (entry.bytes && (!oldest || entry.age < oldest->age)) oldest = &entry;
    }
    return oldest;
  }
  void Drop(Entry& entry) {
    if (!entry.bytes) return;
    Show(entry);
    kept_ -= entry.size;
    entry.bytes.reset();
  }
  void Drop(Entry* entry) { Drop(*entry); }

  // Under AddressSanitizer a kept block is unreadable until it is taken
  // again, so a block used after gmem_free is still reported.
  static void Hide([[maybe_unused]] const Entry& entry) {
#if defined(OSTREL_GMEM_ASAN)
    ASAN_POISON_MEMORY_REGION(entry.bytes.get(), entry.size);
#endif
  }
  static void Show([[maybe_unused]] const Entry& entry) {
#if defined(OSTREL_GMEM_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(entry.bytes.get(), entry.size);
#endif
  }

  std::array<Entry, kKeptBlocks> entries_;
  std::size_t kept_ = 0;
  std::size_t largest_ = 0;
  std::uint64_t clock_ = 0;
};

}  // namespace ostrel::gmem
