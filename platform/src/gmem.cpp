// SPDX-License-Identifier: Apache-2.0
// Movable memory blocks behind validated handles.
//
// A handle is a serial number, never a pointer: serials are handed out once
// and never reused, so a stale handle can only miss the table, not reach
// another block. The table is the one piece of process-wide state of this
// layer, as movable memory is process-wide by nature; a mutex guards it.
// The memory of freed blocks is kept by the freeing thread for its next
// blocks of the same size (recent_blocks.h).
#include "ostrel/gmem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "recent_blocks.h"

namespace {

using ostrel::gmem::Bytes;
using ostrel::gmem::RecentBlocks;

struct Block {
  Bytes bytes;
  size_t size = 0;
  int locks = 0;
};

// Bytes behind a block of `size`: one extra byte keeps a zero-sized block's
// pointer non-null and unique.
size_t StoredBytes(size_t size) {
  return size + 1;
}

// Whether this thread's kept blocks are yet to be made, alive, or already
// freed at the thread's end. Trivially destructible, so it can still be read
// while other objects of the ending thread free their blocks.
enum class KeptLife : unsigned char { kNotMade, kAlive, kGone };
thread_local KeptLife keptLife = KeptLife::kNotMade;

class ThreadBlocks : public RecentBlocks {
 public:
  ThreadBlocks() { keptLife = KeptLife::kAlive; }
  ~ThreadBlocks() { keptLife = KeptLife::kGone; }
  ThreadBlocks(const ThreadBlocks&) = delete;
  ThreadBlocks& operator=(const ThreadBlocks&) = delete;
};

// This thread's kept blocks, made on first use; null once the thread is ending.
RecentBlocks* BlocksOfThisThread() {
  if (keptLife == KeptLife::kGone) return nullptr;
  thread_local ThreadBlocks blocks;
  return &blocks;
}

// Zero-filled memory for a block of `size`: a kept block of this thread, or
// else new memory (calloc reports failure instead of throwing).
Bytes ZeroedBytes(size_t size) {
  RecentBlocks* kept = BlocksOfThisThread();
  Bytes bytes = kept ? kept->Take(StoredBytes(size)) : nullptr;
  if (!bytes) bytes.reset(static_cast<unsigned char*>(std::calloc(StoredBytes(size), 1)));
  return bytes;
}

// Keeps the memory of a freed block of `size` for this thread, or frees it.
void KeepOrFree(Bytes bytes, size_t size) {
  if (RecentBlocks* kept = BlocksOfThisThread()) kept->Keep(std::move(bytes), StoredBytes(size));
}

class BlockTable {
 public:
  GMEM_HANDLE Allocate(size_t size) {
    // No object may be larger than the largest pointer difference.
    if (size >= static_cast<size_t>(PTRDIFF_MAX)) return nullptr;
    Bytes bytes = ZeroedBytes(size);
    if (!bytes) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      std::uintptr_t serial = ++lastSerial_;
      blocks_.emplace(serial, Block{std::move(bytes), size, 0});
      return reinterpret_cast<GMEM_HANDLE>(serial);
    } catch (...) {
      return nullptr;
    }
  }

  void* Lock(GMEM_HANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block* block = Find(handle);
    if (!block) return nullptr;
    ++block->locks;
    return block->bytes.get();
  }

  int Unlock(GMEM_HANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block* block = Find(handle);
    if (!block || block->locks == 0) return -1;
    return --block->locks;
  }

  size_t Size(GMEM_HANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block* block = Find(handle);
    return block ? block->size : 0;
  }

  GMEM_HANDLE Free(GMEM_HANDLE handle) {
    Bytes released;
    size_t size = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = blocks_.find(reinterpret_cast<std::uintptr_t>(handle));
      if (it == blocks_.end()) return handle;
      released = std::move(it->second.bytes);
      size = it->second.size;
      blocks_.erase(it);
    }
    KeepOrFree(std::move(released), size);
    return nullptr;
  }

  size_t Live() {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_.size();
  }

 private:
  Block* Find(GMEM_HANDLE handle) {
    auto it = blocks_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == blocks_.end() ? nullptr : &it->second;
  }

  std::mutex mutex_;
  std::uintptr_t lastSerial_ = 0;
  std::unordered_map<std::uintptr_t, Block> blocks_;
};

BlockTable& Table() {
  static BlockTable table;
  return table;
}

}  // namespace

extern "C" {

GMEM_HANDLE gmem_alloc(size_t size) {
  return Table().Allocate(size);
}
void* gmem_lock(GMEM_HANDLE handle) {
  return handle ? Table().Lock(handle) : nullptr;
}
int gmem_unlock(GMEM_HANDLE handle) {
  return handle ? Table().Unlock(handle) : -1;
}
size_t gmem_size(GMEM_HANDLE handle) {
  return handle ? Table().Size(handle) : 0;
}
GMEM_HANDLE gmem_free(GMEM_HANDLE handle) {
  return handle ? Table().Free(handle) : nullptr;
}
size_t gmem_live_blocks(void) {
  return Table().Live();
}

}  // extern "C"
