// SPDX-License-Identifier: Apache-2.0
#include "engine/bit_plane.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/mono_bitmap.h"
#include "engine/pop_count.h"

namespace ostrel::engine {
namespace {

// Every one of the 256 byte values is checked against the compiler's bit count, so the table is
// proven whole and not only at the four sample entries.
TEST(PopCountTable, CountsSetBits) {
  EXPECT_EQ(kPopCountTable[0x00], 0);
  EXPECT_EQ(kPopCountTable[0xFF], 8);
  EXPECT_EQ(kPopCountTable[0x0F], 4);
  EXPECT_EQ(kPopCountTable[0x80], 1);
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(kPopCountTable[static_cast<std::size_t>(v)],
              __builtin_popcount(static_cast<unsigned>(v)));
  }
}

// The arguments are width, height and stride: 2 rows of 4 bytes. Pixels go most significant bit
// first, so pixel x of row y is byte y*stride + x/8 under mask 0x80 >> (x%8). Pixel 8 of row 0 is
// byte 1, mask 0x80; pixel 7 of row 1 is byte 4, mask 0x01.
TEST(Addressing, PixelEightIsTheFirstBitOfByteOne) {
  BitPlane plane;
  AllocationGuard guard;
  ASSERT_TRUE(AllocatePlane(plane, 32, 2, 4, guard));
  SetBit(plane, 8, 0);
  EXPECT_EQ(plane.pixels[1], 0x80);
  SetBit(plane, 7, 1);
  EXPECT_EQ(plane.pixels[4 + 0], 0x01);
  EXPECT_TRUE(TestBit(plane, 8, 0));
  ClearBit(plane, 8, 0);
  EXPECT_EQ(plane.pixels[1], 0x00);
}

// The cursor keeps a byte index and a one-bit mask. Stepping left from mask 0x80 moves to the
// previous byte's 0x01, and stepping right undoes it. NextRow adds the stride, so byte 1 becomes 1
// + 4 = 5, and PreviousRow subtracts it again.
TEST(Addressing, CursorStepsAcrossByteBoundaries) {
  BitPlane plane;
  AllocationGuard guard;
  ASSERT_TRUE(AllocatePlane(plane, 32, 3, 4, guard));
  BitCursor cursor = BitCursor::At(plane, 8, 0);
  EXPECT_EQ(cursor.byte, 1);
  EXPECT_EQ(cursor.mask, 0x80);
  cursor.StepLeft();
  EXPECT_EQ(cursor.byte, 0);
  EXPECT_EQ(cursor.mask, 0x01);
  cursor.StepRight();
  EXPECT_EQ(cursor.byte, 1);
  EXPECT_EQ(cursor.mask, 0x80);
  cursor.NextRow(plane.stride);
  EXPECT_EQ(cursor.byte, 5);
  cursor.Set(plane);
  EXPECT_TRUE(TestBit(plane, 8, 1));
  cursor.PreviousRow(plane.stride);
  EXPECT_EQ(cursor.byte, 1);
}

// Every byte is 0xFF, so a refused coordinate would read as ink if the bounds check were skipped.
// x = 32 with stride 4 would address byte 4, the first pixel of row 1, so ClearBitIfInside must
// leave that byte alone. ByteOrZero returns 0 for an address outside the plane even though the
// stored bytes are 0xFF.
TEST(Addressing, CheckedFormsStayInsideThePlane) {
  BitPlane plane;
  AllocationGuard guard;
  ASSERT_TRUE(AllocatePlane(plane, 32, 2, 4, guard));
  std::fill(plane.pixels.begin(), plane.pixels.end(), 0xFF);
  EXPECT_FALSE(TestBitOrClear(plane, -1, 0));
  EXPECT_FALSE(TestBitOrClear(plane, 32, 0));  // would be row 1's first pixel
  EXPECT_FALSE(TestBitOrClear(plane, 0, 2));
  EXPECT_FALSE(TestBitOrClear(plane, 0, -1));
  EXPECT_TRUE(TestBitOrClear(plane, 31, 1));
  ClearBitIfInside(plane, 32, 0);
  EXPECT_EQ(plane.pixels[4], 0xFF);
  EXPECT_EQ(ByteOrZero(plane, 0, 4), 0);
}

// The stride rounds the width up to whole 32-pixel groups of 4 bytes each. For example, 33 pixels
// need 2 groups, or 8 bytes, and 2480 pixels need 78 groups, or 312 bytes.
TEST(MonoBitmap, StrideIsPaddedToFourBytes) {
  EXPECT_EQ(MonoStride(1), 4);
  EXPECT_EQ(MonoStride(32), 4);
  EXPECT_EQ(MonoStride(33), 8);
  EXPECT_EQ(MonoStride(64), 8);
  EXPECT_EQ(MonoStride(2480), 312);
}

// The bitmap is 2 rows of 20 pixels with a stride of 4, so the last 12 bits of each row are
// padding. The work image complements every byte, padding included. Storing it back copies the
// bytes as they are and leaves the work plane empty.
TEST(MonoBitmap, WorkImageComplementsInverseStorageIncludingPadding) {
  AllocationGuard guard;
  auto bitmap = CreateMonoBitmap(2, 20, 4, 1, guard);
  ASSERT_TRUE(bitmap);
  // All background stored as 1 in the 20 image pixels; padding stored as 0.
  for (std::size_t i = 0; i < bitmap->pixels.size(); ++i) {
    // With a stride of 4, i % 4 is the byte within the row. Bytes 0 and 1 hold pixels 0..15, byte
    // 2 holds pixels 16..19 in its high nibble and padding in its low one, and byte 3 is all
    // padding.
    bitmap->pixels[i] = (i % 4 < 2) ? 0xFF : ((i % 4 == 2) ? 0xF0 : 0x00);
  }
  BitPlane work;
  ASSERT_TRUE(MakeWorkImage(*bitmap, work, guard));
  EXPECT_EQ(work.width, 20);
  EXPECT_EQ(work.height, 2);
  EXPECT_EQ(work.stride, 4);
  EXPECT_EQ(work.byteCount, 8);
  // Each expected byte is the complement of the stored one: ~0xFF = 0x00, ~0xF0 = 0x0F and ~0x00 =
  // 0xFF, so the padding becomes set bits.
  const std::vector<std::uint8_t> expected = {0, 0, 0x0F, 0xFF, 0, 0, 0x0F, 0xFF};
  EXPECT_EQ(work.pixels, expected);

  StoreWorkImage(work, *bitmap);
  EXPECT_EQ(bitmap->pixels, expected);  // copied back without complementing
  EXPECT_TRUE(work.pixels.empty());
}

// The geometry is 4 rows × 4 bytes = 16 bytes, but the pixel buffer holds only 6.
TEST(MonoBitmap, ShortPixelBufferTakesBackOnlyItsOwnBytes) {
  // A hand-made bitmap with fewer bytes than its geometry: the WorkImage has
  // the geometry's size, and storing it back must stay inside the bitmap.
  AllocationGuard guard;
  auto bitmap = CreateMonoBitmap(4, 32, 4, 0, guard);
  ASSERT_TRUE(bitmap);
  bitmap->pixels.assign(6, 0x81);
  BitPlane work;
  ASSERT_TRUE(MakeWorkImage(*bitmap, work, guard));
  ASSERT_EQ(work.pixels.size(), 16U);
  std::fill(work.pixels.begin(), work.pixels.end(), 0x3C);
  StoreWorkImage(work, *bitmap);
  EXPECT_EQ(bitmap->pixels, std::vector<std::uint8_t>(6, 0x3C));
  EXPECT_TRUE(work.pixels.empty());
}

// The guard's constructor argument selects which request it refuses. These two calls cover a
// CreateMonoBitmap that fails at the first request and one that fails at the second; both must
// return nullptr.
TEST(MonoBitmap, AllocationFailuresLeaveNothingHalfMade) {
  AllocationGuard refuseFirst(1);
  EXPECT_EQ(CreateMonoBitmap(4, 32, 4, 0, refuseFirst), nullptr);
  AllocationGuard refuseSecond(2);
  EXPECT_EQ(CreateMonoBitmap(4, 32, 4, 0, refuseSecond), nullptr);

  AllocationGuard guard;
  auto bitmap = CreateMonoBitmap(4, 32, 4, 1, guard);
  ASSERT_TRUE(bitmap);
  bitmap->pixels[0] = 0x5A;
  BitPlane work;
  AllocationGuard refuse(1);
  // The refused work image must leave the source bitmap's byte 0x5A and the work plane exactly as
  // they were.
  EXPECT_FALSE(MakeWorkImage(*bitmap, work, refuse));
  EXPECT_EQ(bitmap->pixels[0], 0x5A);
  EXPECT_TRUE(work.pixels.empty());

  // Destroy clears the height and the pixels but not the object itself, which the unique pointer
  // still owns. A null pointer is accepted.
  DestroyMonoBitmap(bitmap.get());
  EXPECT_EQ(bitmap->height, 0);
  EXPECT_TRUE(bitmap->pixels.empty());
  DestroyMonoBitmap(nullptr);
}

}  // namespace
}  // namespace ostrel::engine
