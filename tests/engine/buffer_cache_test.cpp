// SPDX-License-Identifier: Apache-2.0
// The per-thread cache of released byte buffers: reuse on the same thread,
// buffers always filled before they are seen, a bounded size, no sharing
// between threads, and planes released after the cache is gone.
#include "engine/buffer_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/allocation_guard.h"
#include "engine/bit_plane.h"
#include "engine/mono_bitmap.h"
#include "support/on_new_thread.h"

namespace ostrel::engine {
namespace {

using ostrel::testing::OnNewThread;

// One plane of 8*1024 pixels across, with a stride of 1024 bytes and 1024 rows, holds 1024 × 1024
// bytes, which is 1 MiB.
constexpr std::size_t kPageBytes = std::size_t{1} << 20;

bool AllBytesAre(const std::vector<std::uint8_t>& bytes, std::uint8_t value) {
  return std::all_of(bytes.begin(), bytes.end(), [value](std::uint8_t b) { return b == value; });
}

// The plane's buffer goes into this thread's cache when it is released. The next plane of the same
// size gets the same address back, zero-filled even though 0xAB was written into it, and taking it
// brings the cached count back to 0.
TEST(BufferCache, AReleasedPlaneBufferIsReusedZeroFilled) {
  OnNewThread([] {
    AllocationGuard guard;
    BitPlane first;
    ASSERT_TRUE(AllocatePlane(first, 8 * 1024, 1024, 1024, guard));
    std::fill(first.pixels.begin(), first.pixels.end(), std::uint8_t{0xAB});
    const std::uint8_t* address = first.pixels.data();
    ReleasePlane(first);
    EXPECT_EQ(CachedBytesOfThisThread(), kPageBytes);

    BitPlane second;
    ASSERT_TRUE(AllocatePlane(second, 8 * 1024, 1024, 1024, guard));
    EXPECT_EQ(second.pixels.data(), address);
    EXPECT_EQ(second.pixels.size(), kPageBytes);
    EXPECT_TRUE(AllBytesAre(second.pixels, 0)) << "a reused plane must start empty";
    EXPECT_EQ(CachedBytesOfThisThread(), 0u);
  });
}

// The cached buffer is 100 bytes larger than the source and full of 0xEE. The copy must match the
// source's size and bytes exactly, so none of that tail can show.
TEST(BufferCache, AReusedBufferHoldsExactlyTheCopy) {
  OnNewThread([] {
    AllocationGuard guard;
    std::vector<std::uint8_t> old(kPageBytes, 0xEE);
    ReleaseBytes(old);
    const std::vector<std::uint8_t> source(kPageBytes - 100, 0x11);
    std::vector<std::uint8_t> copy;
    ASSERT_TRUE(TryCopy(copy, source, guard));
    EXPECT_EQ(copy, source);
    EXPECT_EQ(CachedBytesOfThisThread(), 0u) << "the cached buffer was the one to take";
  });
}

// Both the plane and the bitmap (1024 rows × 1024 bytes) are destroyed at the closing brace, and
// each hands its 1 MiB buffer back, giving 2 MiB.
TEST(BufferCache, DestroyedPlanesAndBitmapsHandTheirBuffersBack) {
  OnNewThread([] {
    AllocationGuard guard;
    {
      BitPlane plane;
      ASSERT_TRUE(AllocatePlane(plane, 8 * 1024, 1024, 1024, guard));
      auto bitmap = CreateMonoBitmap(1024, 8 * 1024, 1024, 0, guard);
      ASSERT_TRUE(bitmap);
    }
    EXPECT_EQ(CachedBytesOfThisThread(), 2 * kPageBytes);
  });
}

// A small buffer is freed outright, which is why its capacity drops to 0. A buffer over the
// maximum is not kept. A cached 1 MiB buffer serves a request for 7/8 of its size, but not one for
// more than its size, half its size, or 1000 bytes. It is handed over with size 0 and its capacity
// intact.
TEST(BufferCache, SmallOrUnfittingRequestsAreNotServedFromTheCache) {
  OnNewThread([] {
    std::vector<std::uint8_t> small(kMinCachedBytes - 1);
    ReleaseBytes(small);
    EXPECT_EQ(CachedBytesOfThisThread(), 0u) << "small buffers go back to the heap";
    EXPECT_EQ(small.capacity(), 0u);
    std::vector<std::uint8_t> huge(kMaxCachedBufferBytes + 1);
    ReleaseBytes(huge);
    EXPECT_EQ(CachedBytesOfThisThread(), 0u) << "buffers of very large pages are not kept";

    std::vector<std::uint8_t> page(kPageBytes);
    ReleaseBytes(page);
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(TakeCachedBytes(out, kPageBytes + 1)) << "too small";
    EXPECT_FALSE(TakeCachedBytes(out, kPageBytes / 2)) << "far too large for the request";
    EXPECT_FALSE(TakeCachedBytes(out, 1000)) << "below the cached size";
    EXPECT_TRUE(TakeCachedBytes(out, kPageBytes - kPageBytes / 8));
    EXPECT_TRUE(out.empty());
    EXPECT_GE(out.capacity(), kPageBytes);
  });
}

// Two limits apply. In the first thread, the byte limit holds the cache at kCachedPagesFactor
// pages after 12 releases, and the buffers left are the newest ones. In the second thread, the
// slot limit evicts the oldest buffer, the 8-page one, so only kCacheSlots minimum-size buffers
// remain.
TEST(BufferCache, TheCacheStaysBoundedAndKeepsTheMostRecentBuffers) {
  OnNewThread([] {
    // Limited by bytes: at most four times the largest buffer.
    std::vector<const std::uint8_t*> released;
    for (int i = 0; i < 12; ++i) {
      std::vector<std::uint8_t> buffer(kPageBytes);
      released.push_back(buffer.data());
      ReleaseBytes(buffer);
      EXPECT_LE(CachedBytesOfThisThread(), kCachedPagesFactor * kPageBytes);
    }
    EXPECT_EQ(CachedBytesOfThisThread(), kCachedPagesFactor * kPageBytes);
    std::set<const std::uint8_t*> kept;
    std::vector<std::vector<std::uint8_t>> taken(kCachedPagesFactor);
    for (auto& buffer : taken) {
      ASSERT_TRUE(TakeCachedBytes(buffer, kPageBytes));
      kept.insert(buffer.data());
    }
    // These are the addresses of the last kCachedPagesFactor buffers released.
    const std::set<const std::uint8_t*> newest(released.end() - kCachedPagesFactor, released.end());
    EXPECT_EQ(kept, newest);
  });
  OnNewThread([] {
    // Limited by slots: many buffers far below the byte limit.
    std::vector<std::uint8_t> large(8 * kPageBytes);
    ReleaseBytes(large);
    for (int i = 0; i < 3 * kCacheSlots; ++i) {
      std::vector<std::uint8_t> buffer(kMinCachedBytes);
      ReleaseBytes(buffer);
    }
    EXPECT_EQ(CachedBytesOfThisThread(), kCacheSlots * kMinCachedBytes)
        << "the oldest (the large buffer) goes first";
  });
}

// The inner thread finds its own cache empty, and the outer thread still holds its 1 MiB buffer
// after the inner one has ended.
TEST(BufferCache, ThreadsDoNotShareBuffers) {
  OnNewThread([] {
    std::vector<std::uint8_t> buffer(kPageBytes, 0x5A);
    ReleaseBytes(buffer);
    OnNewThread([] {
      std::vector<std::uint8_t> out;
      EXPECT_FALSE(TakeCachedBytes(out, kPageBytes)) << "another thread's buffer";
      EXPECT_EQ(CachedBytesOfThisThread(), 0u);
    });
    EXPECT_EQ(CachedBytesOfThisThread(), kPageBytes);
  });
}

// When the guard refuses the request, the output vector keeps its ten 7s, the cached buffer is not
// consumed, and the guard has counted exactly one request.
TEST(BufferCache, ARefusedRequestLeavesTheBufferAndTheCache) {
  OnNewThread([] {
    std::vector<std::uint8_t> cached(kPageBytes);
    ReleaseBytes(cached);
    AllocationGuard refuseFirst(1);
    std::vector<std::uint8_t> out(10, 7);
    EXPECT_FALSE(TryAllocateZeroed(out, kPageBytes, refuseFirst));
    EXPECT_EQ(out, std::vector<std::uint8_t>(10, 7));
    EXPECT_EQ(CachedBytesOfThisThread(), kPageBytes);
    EXPECT_EQ(refuseFirst.requests(), 1);
  });
}

TEST(BufferCache, PlanesReleasedAfterTheThreadsCacheIsGoneGoBackToTheHeap) {
  // The thread-local plane is made before the cache, so it is destroyed after
  // it: its buffer must be freed, not put into the destroyed cache (the leak
  // checkers of the sanitizer and valgrind runs see the difference).
  OnNewThread([] {
    thread_local BitPlane lateReleased;
    AllocationGuard guard;
    ASSERT_TRUE(AllocatePlane(lateReleased, 8 * 1024, 1024, 1024, guard));
    std::vector<std::uint8_t> cached(kPageBytes);
    ReleaseBytes(cached);
    EXPECT_EQ(CachedBytesOfThisThread(), kPageBytes);
  });
}

}  // namespace
}  // namespace ostrel::engine
