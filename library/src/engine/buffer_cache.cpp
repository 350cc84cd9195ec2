// SPDX-License-Identifier: Apache-2.0
#include "engine/buffer_cache.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

#include "engine/allocation_guard.h"

#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_ASAN 1
#endif
#endif
#if defined(OSTREL_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace ostrel::engine {
namespace {

// Under AddressSanitizer a cached buffer is unreadable until it is taken
// again, so a plane read after its release is still reported.
void HideBytes([[maybe_unused]] const std::vector<std::uint8_t>& buffer) {
#if defined(OSTREL_ASAN)
  ASAN_POISON_MEMORY_REGION(buffer.data(), buffer.capacity());
#endif
}
void ShowBytes([[maybe_unused]] const std::vector<std::uint8_t>& buffer) {
#if defined(OSTREL_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(buffer.data(), buffer.capacity());
#endif
}

void FreeBytes(std::vector<std::uint8_t>& buffer) {
  std::vector<std::uint8_t>().swap(buffer);
}

class ThreadCache {
 public:
  ThreadCache() noexcept;
  ~ThreadCache();
  ThreadCache(const ThreadCache&) = delete;
  ThreadCache& operator=(const ThreadCache&) = delete;

  bool Take(std::vector<std::uint8_t>& out, std::size_t count) noexcept {
    if (count < kMinCachedBytes) return false;
    Slot* best = nullptr;
    for (Slot& slot : slots_) {
      const std::size_t capacity = slot.buffer.capacity();
      if (capacity < count || capacity - count > count / 4) continue;
      if (!best || capacity < best->buffer.capacity()) best = &slot;
    }
    if (!best) return false;
    std::vector<std::uint8_t> taken;
    taken.swap(best->buffer);
    bytes_ -= taken.capacity();
    ShowBytes(taken);
    Keep(out);
    out.swap(taken);
    return true;
  }

  void Keep(std::vector<std::uint8_t>& buffer) noexcept {
    const std::size_t capacity = buffer.capacity();
    if (capacity < kMinCachedBytes || capacity > kMaxCachedBufferBytes) {
      FreeBytes(buffer);
      return;
    }
    largest_ = std::max(largest_, capacity);
    const std::size_t limit = std::min(kCachedPagesFactor * largest_, kMaxCachedBytes);
    if (capacity > limit) {
      FreeBytes(buffer);
      return;
    }
    Slot* free = FreeSlot();
    while (!free || bytes_ + capacity > limit) {
      Evict(Oldest());
      if (!free) free = FreeSlot();
    }
    buffer.clear();
    free->buffer.swap(buffer);
    free->age = ++clock_;
    bytes_ += capacity;
    HideBytes(free->buffer);
  }

  std::size_t bytes() const { return bytes_; }

 private:
  struct Slot {
    std::vector<std::uint8_t> buffer;  // no buffer (capacity 0) when the slot is free
    std::uint64_t age = 0;             // larger is more recent
  };

  Slot* FreeSlot() {
    for (Slot& slot : slots_) {
      if (slot.buffer.capacity() == 0) return &slot;
    }
    return nullptr;
  }
  Slot* Oldest() {
    Slot* oldest = nullptr;
    for (Slot& slot : slots_) {
      if (slot.buffer.capacity() != 0 && (!oldest || slot.age < oldest->age)) oldest = &slot;
    }
    return oldest;
  }
  void Evict(Slot* slot) {
    bytes_ -= slot->buffer.capacity();
    ShowBytes(slot->buffer);
    FreeBytes(slot->buffer);
  }

  std::array<Slot, kCacheSlots> slots_;
  std::size_t bytes_ = 0;
  std::size_t largest_ = 0;
  std::uint64_t clock_ = 0;
};

// Whether this thread's cache is yet to be made, alive, or already destroyed
// at the thread's end. Trivially destructible, so it can still be read while
// other objects of the ending thread release their planes.
enum class CacheLife : std::uint8_t { kNotMade, kAlive, kGone };
thread_local CacheLife cacheLife = CacheLife::kNotMade;

ThreadCache::ThreadCache() noexcept {
  cacheLife = CacheLife::kAlive;
}

ThreadCache::~ThreadCache() {
  for (Slot& slot : slots_) {
    if (slot.buffer.capacity() != 0) Evict(&slot);
  }
  cacheLife = CacheLife::kGone;
}

// This thread's cache, made on first use; null once the thread is ending.
ThreadCache* CacheOfThisThread() noexcept {
  if (cacheLife == CacheLife::kGone) return nullptr;
  thread_local ThreadCache cache;
  return &cache;
}

// Asks the guard, then fills `out` with `count` bytes: in a cached buffer by
// `fill` (which stays within the buffer's room, so it neither allocates nor
// throws), or else in a new vector made by `make`. False, with `out` left as
// it was, when the guard refuses or the memory cannot be had.
template <typename Fill, typename Make>
bool TryReplaceBytes(std::vector<std::uint8_t>& out, std::size_t count, AllocationGuard& guard,
                     Fill fill, Make make) {
  if (!guard.Allow()) return false;
  std::vector<std::uint8_t> fresh;
  if (TakeCachedBytes(fresh, count)) {
    fill(fresh);
  } else {
    try {
      fresh = make();
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
  }
  ReleaseBytes(out);
  out.swap(fresh);
  return true;
}

}  // namespace

bool TakeCachedBytes(std::vector<std::uint8_t>& out, std::size_t count) noexcept {
  ThreadCache* cache = CacheOfThisThread();
  return cache && cache->Take(out, count);
}

void ReleaseBytes(std::vector<std::uint8_t>& buffer) noexcept {
  if (buffer.capacity() == 0) return;
  ThreadCache* cache = CacheOfThisThread();
  if (cache) {
    cache->Keep(buffer);
  } else {
    FreeBytes(buffer);
  }
}

std::size_t CachedBytesOfThisThread() noexcept {
  const ThreadCache* cache = CacheOfThisThread();
  return cache ? cache->bytes() : 0;
}

bool TryAllocateZeroed(std::vector<std::uint8_t>& out, std::size_t count, AllocationGuard& guard) {
  return TryReplaceBytes(
      out, count, guard, [count](std::vector<std::uint8_t>& bytes) { bytes.resize(count); },
      [count] { return std::vector<std::uint8_t>(count); });
}

bool TryCopy(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& source,
             AllocationGuard& guard) {
  return TryCopyElements(out, source.data(), source.size(), guard);
}

bool TryCopyElements(std::vector<std::uint8_t>& out, const std::uint8_t* first, std::size_t count,
                     AllocationGuard& guard) {
  return TryReplaceBytes(
      out, count, guard,
      [first, count](std::vector<std::uint8_t>& bytes) { bytes.assign(first, first + count); },
      [first, count] { return std::vector<std::uint8_t>(first, first + count); });
}

}  // namespace ostrel::engine
