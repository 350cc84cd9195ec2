// SPDX-License-Identifier: Apache-2.0
// Movable blocks reuse the memory of blocks their thread freed: every new
// block still starts zero-filled, a freed handle stays dead when its memory
// lives on in a new block, and threads do not share the memory they keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ostrel/gmem.h"
#include "support/on_new_thread.h"

namespace {

using ostrel::testing::OnNewThread;

constexpr std::size_t kPageBytes = std::size_t{1} << 20;

// The block's address, by a lock that is undone at once.
const void* AddressOf(GMEM_HANDLE block) {
  const void* bytes = gmem_lock(block);
  gmem_unlock(block);
  return bytes;
}

bool IsZeroFilled(GMEM_HANDLE block) {
  const auto* bytes = static_cast<const std::uint8_t*>(gmem_lock(block));
  const bool zero =
      std::all_of(bytes, bytes + gmem_size(block), [](std::uint8_t b) { return b == 0; });
  gmem_unlock(block);
  return zero;
}

void Fill(GMEM_HANDLE block, std::uint8_t value) {
  std::memset(gmem_lock(block), value, gmem_size(block));
  gmem_unlock(block);
}

TEST(GmemReuse, AFreedBlockOfTheSameSizeIsReusedZeroFilled) {
  OnNewThread([] {
    GMEM_HANDLE first = gmem_alloc(kPageBytes);
    ASSERT_NE(first, nullptr);
    Fill(first, 0xCD);
    const void* address = AddressOf(first);
    const std::size_t liveBefore = gmem_live_blocks();
    ASSERT_EQ(gmem_free(first), nullptr);
    EXPECT_EQ(gmem_live_blocks(), liveBefore - 1) << "a kept block is not a live block";

    GMEM_HANDLE second = gmem_alloc(kPageBytes);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(AddressOf(second), address);
    EXPECT_TRUE(IsZeroFilled(second));
    EXPECT_NE(second, first) << "handles are never reused";
    EXPECT_EQ(gmem_lock(first), nullptr) << "the freed handle must not reach the new block";
    EXPECT_EQ(gmem_size(first), 0u);
    EXPECT_EQ(gmem_free(first), first);
    gmem_free(second);
  });
}

TEST(GmemReuse, BlocksOfOtherSizesStartZeroFilledToo) {
  OnNewThread([] {
    for (std::size_t size : {kPageBytes, kPageBytes - 1, kPageBytes + 4096, std::size_t{100}}) {
      GMEM_HANDLE old = gmem_alloc(kPageBytes);
      Fill(old, 0xFF);
      gmem_free(old);
      GMEM_HANDLE block = gmem_alloc(size);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(gmem_size(block), size);
      EXPECT_TRUE(IsZeroFilled(block)) << size;
      gmem_free(block);
    }
  });
}

TEST(GmemReuse, AThreadDoesNotGetTheMemoryAnotherThreadKeeps) {
  OnNewThread([] {
    GMEM_HANDLE block = gmem_alloc(kPageBytes);
    const void* kept = AddressOf(block);
    gmem_free(block);
    OnNewThread([kept] {
      GMEM_HANDLE other = gmem_alloc(kPageBytes);
      EXPECT_NE(AddressOf(other), kept);
      gmem_free(other);
    });
    GMEM_HANDLE again = gmem_alloc(kPageBytes);
    EXPECT_EQ(AddressOf(again), kept);
    gmem_free(again);
  });
}

TEST(GmemReuse, ABlockFreedOnAnotherThreadIsKeptThereAndFreedAtItsEnd) {
  // The sanitizer and valgrind runs see a leak if the ending thread does not
  // free what it kept.
  OnNewThread([] {
    GMEM_HANDLE block = gmem_alloc(kPageBytes);
    Fill(block, 0x77);
    OnNewThread([block] { EXPECT_EQ(gmem_free(block), nullptr); });
    EXPECT_EQ(gmem_lock(block), nullptr);
    GMEM_HANDLE next = gmem_alloc(kPageBytes);
    EXPECT_TRUE(IsZeroFilled(next));
    gmem_free(next);
  });
}

}  // namespace
