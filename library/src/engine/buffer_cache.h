/* SPDX-License-Identifier: Apache-2.0 */
// The engine's cache of recently released large byte buffers, one per thread.
//
// A page's planes are a megabyte or more. Taken from the heap and given back
// after every run, they are mapped, zero-filled by the kernel page by page and
// unmapped again each time, which costs more than the run itself. Instead the
// planes and bitmaps of a run hand their buffers to this thread's cache when
// they are released, and the next run takes them from there.
//
//  - Each thread has its own cache, so no lock is taken, and a buffer one run
//    released is only ever reused by a later run on the same thread.
//  - A buffer taken from the cache is always filled before it is seen: zero-
//    filled where a plane must start empty, or overwritten by a copy. No run
//    sees another run's data.
//  - Only buffers of kMinCachedBytes to kMaxCachedBufferBytes are kept (an A4
//    page at 600 dpi is 4.4 MB; larger pages keep only their maps), at most
//    kCacheSlots of them, and together at most kCachedPagesFactor times the
//    largest buffer the thread has released (never more than kMaxCachedBytes):
//    a batch of pages keeps a flat footprint. The oldest buffers go first.
//  - The cache is freed when its thread ends; buffers released after that go
//    straight back to the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel::engine {

inline constexpr std::size_t kMinCachedBytes = std::size_t{64} << 10;
inline constexpr std::size_t kMaxCachedBufferBytes = std::size_t{8} << 20;
inline constexpr std::size_t kMaxCachedBytes = std::size_t{32} << 20;
inline constexpr std::size_t kCachedPagesFactor = 4;
inline constexpr int kCacheSlots = 8;

// Moves a buffer from this thread's cache with room for `count` bytes into
// `out`, whose own buffer is released first; `out` is then empty. False, with
// `out` untouched, when `count` is below kMinCachedBytes or no cached buffer
// fits (one of at least `count` and at most a quarter more bytes).
bool TakeCachedBytes(std::vector<std::uint8_t>& out, std::size_t count) noexcept;

// Hands the buffer of `buffer` to this thread's cache, or back to the heap
// when the cache does not keep it; `buffer` is left empty without a buffer.
void ReleaseBytes(std::vector<std::uint8_t>& buffer) noexcept;

// Bytes this thread's cache holds, for tests and measurements.
std::size_t CachedBytesOfThisThread() noexcept;

}  // namespace ostrel::engine
