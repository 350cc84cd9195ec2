// SPDX-License-Identifier: Apache-2.0
// The five exports: refusals, polarity, orientation, ownership and misuse.
#include "interface/session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <future>
#include <limits>
#include <thread>

#include "interface/session_table.h"
#include "ostrel/ostrel.h"
#include "support/drawing.h"

namespace ostrel {
namespace {

using testing::MakeDib;
using testing::ReadDib;

// A page without rows of boxes: strokes and a blob, nothing to erase.
MonoImage PlainPage() {
  // The 77 columns need 12 bytes per row, three 32-bit words with 19 padding bits, so every run
  // also meets a row that ends inside a word. The lone pixel at (76, 39) is the last column of the
  // last row.
  MonoImage image = testing::BlankImage(77, 40);
  testing::FillRect(image, 3, 2, 4, 37);
  testing::FillRect(image, 20, 10, 40, 15);
  image.SetInk(76, 39, true);
  return image;
}

// Reads a 32-bit field least significant byte first, the order the DIB header stores it in. It
// locks and unlocks the block around the read so the block's lock count ends where it started.
std::uint32_t Field32(GMEM_HANDLE dib, int offset) {
  const auto* p = static_cast<const std::uint8_t*>(gmem_lock(dib));
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[offset + i]) << (8 * i);
  gmem_unlock(dib);
  return v;
}

// Writes a 32-bit field least significant byte first; the tests use it to corrupt single header
// fields or palette entries.
void Poke32(GMEM_HANDLE dib, int offset, std::uint32_t v) {
  auto* p = static_cast<std::uint8_t*>(gmem_lock(dib));
  for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
  gmem_unlock(dib);
}

// Compares the count of live gmem blocks before and after each test, so a run, a refusal or a test
// that leaves any block allocated fails in TearDown.
class Exports : public ::testing::Test {
 protected:
  void SetUp() override { liveAtStart_ = gmem_live_blocks(); }
  void TearDown() override { EXPECT_EQ(gmem_live_blocks(), liveAtStart_) << "a block leaked"; }
  size_t liveAtStart_ = 0;
};

TEST_F(Exports, PageWithoutBoxesComesBackWithTheSamePixels) {
  const MonoImage page = PlainPage();
  GMEM_HANDLE input = MakeDib(page);
  OSR_Session* session = OSR_Init();
  ASSERT_NE(session, nullptr);
  // The third argument is null here; other tests pass an arbitrary non-null pointer and expect the
  // same result.
  EXPECT_EQ(OSR_Run(session, input, nullptr), OSR_OK);
  GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(OSR_GetRemoveBoxesImage(session), result);  // hands out, does not transfer
  EXPECT_EQ(ReadDib(result), page);

  // Header and palette of the result.
  const auto* p = static_cast<const std::uint8_t*>(gmem_lock(result));
  // 48 bytes are the 40-byte header plus two 4-byte palette entries; each row of 77 bits rounds up
  // to 96 bits, or 12 bytes, giving 40 × 12 bytes of pixels.
  EXPECT_EQ(gmem_size(result), 48u + 40u * 12u);
  EXPECT_EQ(Field32(result, 0), 40u);
  EXPECT_EQ(Field32(result, 4), 77u);
  EXPECT_EQ(Field32(result, 8), 40u);
  // Bytes 12 and 14 are 16-bit fields, the plane count and the bit count, so they are assembled
  // from two bytes rather than read with Field32.
  EXPECT_EQ(p[12] | p[13] << 8, 1);
  EXPECT_EQ(p[14] | p[15] << 8, 1);
  EXPECT_EQ(Field32(result, 16), 0u);
  // The image size field is the stride times the rows, 12 × 40 = 480, and the result is
  // uncompressed with zero resolution.
  EXPECT_EQ(Field32(result, 20), 480u);
  EXPECT_EQ(Field32(result, 24), 0u);
  EXPECT_EQ(Field32(result, 28), 0u);
  EXPECT_EQ(Field32(result, 32), 2u);
  EXPECT_EQ(Field32(result, 36), 2u);
  // Palette entry 0 is white and entry 1 black, so in the result a set bit is always ink whatever
  // palette the input had.
  EXPECT_EQ(Field32(result, 40), 0x00FFFFFFu);
  EXPECT_EQ(Field32(result, 44), 0u);
  gmem_unlock(result);

  // Ending the session does not free the handed-out result; the caller still has to destroy it.
  OSR_Done(session);
  // The result outlives the session; the input is untouched and still the caller's.
  EXPECT_EQ(ReadDib(result), page);
  // The destroy export returns null on success and hands the handle back when it refuses, as the
  // double free below shows.
  EXPECT_EQ(OSR_DestroyRemoveBoxesImage(result), nullptr);
  EXPECT_EQ(gmem_free(input), nullptr);
}

TEST_F(Exports, BlackFirstPaletteIsNormalisedToInkAsSetBits) {
  const MonoImage page = PlainPage();
  GMEM_HANDLE input = MakeDib(page, /*inkIsZero=*/true);
  // A copy of the whole input, taken before the run, so the test can check that the run neither
  // wrote to the caller's block nor left it locked.
  std::vector<std::uint8_t> before(gmem_size(input));
  std::memcpy(before.data(), gmem_lock(input), before.size());
  gmem_unlock(input);

  OSR_Session* session = OSR_Init();
  // The third argument is an arbitrary non-null pointer, and it must not change the outcome.
  ASSERT_EQ(OSR_Run(session, input, reinterpret_cast<void*>(0x1234)), OSR_OK);
  GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
  // Same look: the stored bits are the complement of the input's, padding included.
  const auto* out = static_cast<const std::uint8_t*>(gmem_lock(result));
  // Offset 48 skips the header and palette. Complementing whole bytes flips the padding bits too,
  // so the pixel area must match byte for byte.
  for (std::size_t i = 48; i < before.size(); ++i) {
    ASSERT_EQ(out[i], static_cast<std::uint8_t>(~before[i])) << i;
  }
  gmem_unlock(result);
  // The result's palette is rewritten to white first, matching the complemented bits.
  EXPECT_EQ(Field32(result, 40), 0x00FFFFFFu);

  // The caller's block is unchanged and unlocked.
  EXPECT_EQ(std::memcmp(gmem_lock(input), before.data(), before.size()), 0);
  // The unlock call returns the lock count it leaves behind. A result of 0 means the test's own
  // lock was the only one, so the run released every lock it took.
  EXPECT_EQ(gmem_unlock(input), 0);
  OSR_DestroyRemoveBoxesImage(result);
  OSR_Done(session);
  gmem_free(input);
}

// Each of these first entries differs from zero in some bit. The input is therefore read with set
// bits as ink and must come back pixel for pixel.
TEST_F(Exports, OnlyPureBlackEntryZeroMeansInkAsZero) {
  const MonoImage page = PlainPage();
  for (std::uint32_t entry0 : {0x00010101u, 0x00FF0000u, 0x00000001u}) {
    GMEM_HANDLE input = MakeDib(page);
    Poke32(input, 40, entry0);
    OSR_Session* session = OSR_Init();
    ASSERT_EQ(OSR_Run(session, input, nullptr), OSR_OK);
    GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
    EXPECT_EQ(ReadDib(result), page) << std::hex << entry0;
    OSR_DestroyRemoveBoxesImage(result);
    OSR_Done(session);
    gmem_free(input);
  }
}

// One corrupt header: a name for the test case, the byte offset of the field, and the value
// written there.
struct Refusal {
  const char* name;
  int offset;
  std::uint32_t value;
};

// Inherits the leak check of Exports, so a refusal that leaks a block also fails.
class RefusedHeaders : public Exports, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedHeaders, AreRefusedWithCodeTwoAndAnEmptySession) {
  GMEM_HANDLE input = MakeDib(PlainPage());
  auto* p = static_cast<std::uint8_t*>(gmem_lock(input));
  // Offset 14 is the 16-bit bit-count field, so only two bytes are written. Every other case
  // overwrites a full 32-bit field.
  if (GetParam().offset == 14) {
    p[14] = static_cast<std::uint8_t>(GetParam().value);
    p[15] = 0;
  } else {
    for (int i = 0; i < 4; ++i)
      p[GetParam().offset + i] = static_cast<std::uint8_t>(GetParam().value >> (8 * i));
  }
  gmem_unlock(input);
  OSR_Session* session = OSR_Init();
  EXPECT_EQ(OSR_Run(session, input, nullptr), OSR_BAD_INPUT);
  EXPECT_EQ(OSR_GetRemoveBoxesImage(session), nullptr);
  // -1 from the unlock call means the block holds no lock at all, so the refused run released the
  // input before returning.
  EXPECT_EQ(gmem_unlock(input), -1) << "the input was left locked";
  OSR_Done(session);
  gmem_free(input);
}

// The cases refuse colour counts of 0, 3 and 256, a 124-byte header, 8 bits per pixel and
// compression. They also refuse INT_MIN dimensions, whose magnitude does not fit in 32 bits, and
// dimensions too large to allocate. A height of 41 asks for one row more than the 40 rows the
// block holds.
INSTANTIATE_TEST_SUITE_P(
    Fields, RefusedHeaders,
    ::testing::Values(Refusal{"ClrUsedZero", 32, 0}, Refusal{"ClrUsedThree", 32, 3},
                      Refusal{"ClrUsed256", 32, 256}, Refusal{"HeaderSize124", 0, 124},
                      Refusal{"BitCount8", 14, 8}, Refusal{"Compressed", 16, 1},
                      Refusal{"WidthIntMin", 4, 0x80000000u},
                      Refusal{"HeightIntMin", 8, 0x80000000u}, Refusal{"HugeWidth", 4, 0x7FFFFFFFu},
                      Refusal{"HugeHeight", 8, 0x7FFFFFFFu}, Refusal{"TallerThanTheBlock", 8, 41}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The cases are a null handle, a 47-byte block one byte short of header and palette, and a handle
// already freed. Each must be refused, not read.
TEST_F(Exports, ShortAndUnlockableBlocksAreRefused) {
  OSR_Session* session = OSR_Init();
  EXPECT_EQ(OSR_Run(session, nullptr, nullptr), OSR_BAD_INPUT);

  GMEM_HANDLE tiny = gmem_alloc(47);
  EXPECT_EQ(OSR_Run(session, tiny, nullptr), OSR_BAD_INPUT);
  gmem_free(tiny);
  EXPECT_EQ(OSR_Run(session, tiny, nullptr), OSR_BAD_INPUT);  // stale handle

  // One byte short of its rows.
  GMEM_HANDLE full = MakeDib(PlainPage());
  // A block that has the full header but ends one byte before the last row's final byte.
  GMEM_HANDLE shorter = gmem_alloc(gmem_size(full) - 1);
  std::memcpy(gmem_lock(shorter), gmem_lock(full), gmem_size(full) - 1);
  gmem_unlock(shorter);
  gmem_unlock(full);
  EXPECT_EQ(OSR_Run(session, shorter, nullptr), OSR_BAD_INPUT);
  EXPECT_EQ(OSR_GetRemoveBoxesImage(session), nullptr);
  gmem_free(shorter);
  gmem_free(full);
  OSR_Done(session);
}

// With a null session, each export must return its refusal value without touching the input
// handle.
TEST_F(Exports, NullSessionIsHarmless) {
  GMEM_HANDLE input = MakeDib(PlainPage());
  EXPECT_EQ(OSR_Run(nullptr, input, nullptr), OSR_NO_SESSION);
  EXPECT_EQ(OSR_GetRemoveBoxesImage(nullptr), nullptr);
  OSR_Done(nullptr);
  EXPECT_EQ(OSR_DestroyRemoveBoxesImage(nullptr), nullptr);
  gmem_free(input);
}

// Sessions are validated handles: an ended session, or a value OSR_Init never
// handed out, is refused like a null one and nothing is read or written.
TEST_F(Exports, EndedAndForeignSessionsAreRefused) {
  // The session record is checked against a table of live sessions, so stale, zero-filled and
  // misaligned pointers are all turned away before any field is read.
  GMEM_HANDLE input = MakeDib(PlainPage());
  OSR_Session* session = OSR_Init();
  ASSERT_EQ(OSR_Run(session, input, nullptr), OSR_OK);
  GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
  OSR_Done(session);
  EXPECT_EQ(OSR_Run(session, input, nullptr), OSR_NO_SESSION);
  EXPECT_EQ(OSR_GetRemoveBoxesImage(session), nullptr);
  // Ending the same session again must be a no-op rather than a second release.
  OSR_Done(session);  // a second end does nothing
  EXPECT_NE(gmem_lock(result), nullptr) << "the result outlives its session";
  gmem_unlock(result);

  // Zero-filled memory posing as a session, and a session's neighbours.
  alignas(16) unsigned char foreign[256] = {};
  auto* fake = reinterpret_cast<OSR_Session*>(foreign);
  EXPECT_EQ(OSR_Run(fake, input, nullptr), OSR_NO_SESSION);
  EXPECT_EQ(OSR_GetRemoveBoxesImage(fake), nullptr);
  OSR_Done(fake);
  // Checks every byte of the fake session after the run, the getter and the end, so a write to any
  // of its 256 bytes is caught.
  for (unsigned char byte : foreign) ASSERT_EQ(byte, 0) << "foreign memory was written";
  OSR_Session* live = OSR_Init();
  // One byte past a live session is a pointer OSR_Init never returned; the exports must refuse it
  // while the real session stays usable.
  auto* next = reinterpret_cast<OSR_Session*>(reinterpret_cast<std::uintptr_t>(live) + 1);
  EXPECT_EQ(OSR_Run(next, input, nullptr), OSR_NO_SESSION);
  EXPECT_EQ(OSR_Run(live, input, nullptr), OSR_OK) << "a live session still runs";
  OSR_DestroyRemoveBoxesImage(OSR_GetRemoveBoxesImage(live));
  OSR_Done(live);
  EXPECT_EQ(gmem_unlock(input), -1) << "the input is left unlocked";
  OSR_DestroyRemoveBoxesImage(result);
  gmem_free(input);
}

// A top-down DIB stores its first row first and has a negative height. The width is also stored as
// -77, and the run must read it as 77 columns.
TEST_F(Exports, NegativeWidthAndTopDownInput) {
  const MonoImage page = PlainPage();
  GMEM_HANDLE input = MakeDib(page, false, /*topDown=*/true);
  // The cast stores -77 in two's complement, so the header's width field holds a negative value.
  Poke32(input, 4, static_cast<std::uint32_t>(-77));
  OSR_Session* session = OSR_Init();
  ASSERT_EQ(OSR_Run(session, input, nullptr), OSR_OK);
  GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
  EXPECT_EQ(static_cast<std::int32_t>(Field32(result, 4)), 77);
  EXPECT_EQ(static_cast<std::int32_t>(Field32(result, 8)), -40);  // stays top-down
  EXPECT_EQ(ReadDib(result), page);                               // same memory order of rows
  OSR_DestroyRemoveBoxesImage(result);
  OSR_Done(session);
  gmem_free(input);
}

TEST_F(Exports, SecondRunReplacesTheResultAndKeepsTheFirstValid) {
  const MonoImage page = PlainPage();
  GMEM_HANDLE input = MakeDib(page);
  OSR_Session* session = OSR_Init();
  ASSERT_EQ(OSR_Run(session, input, nullptr), OSR_OK);
  GMEM_HANDLE first = OSR_GetRemoveBoxesImage(session);
  ASSERT_EQ(OSR_Run(session, input, nullptr), OSR_OK);
  GMEM_HANDLE second = OSR_GetRemoveBoxesImage(session);
  // Each successful run allocates a new result, and the session drops the earlier handle without
  // freeing it.
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadDib(first), ReadDib(second));

  // A failed run empties the session but leaves earlier results alone.
  GMEM_HANDLE bad = gmem_alloc(10);
  EXPECT_EQ(OSR_Run(session, bad, nullptr), OSR_BAD_INPUT);
  EXPECT_EQ(OSR_GetRemoveBoxesImage(session), nullptr);
  EXPECT_EQ(ReadDib(second), page);
  gmem_free(bad);

  EXPECT_EQ(OSR_DestroyRemoveBoxesImage(first), nullptr);
  EXPECT_EQ(OSR_DestroyRemoveBoxesImage(first), first) << "a double free must be refused";
  EXPECT_EQ(OSR_DestroyRemoveBoxesImage(second), nullptr);
  // After the destroy call, the handle is unknown to gmem, so lock gives null and size gives 0.
  EXPECT_EQ(gmem_lock(second), nullptr);
  EXPECT_EQ(gmem_size(second), 0u);
  OSR_Done(session);
  gmem_free(input);
}

TEST_F(Exports, EdgeSizesRunCleanly) {
  for (auto [w, h] :
       {std::pair{1, 1}, {1, 50}, {50, 1}, {31, 7}, {32, 7}, {33, 7}, {0, 5}, {5, 0}}) {
    MonoImage page = testing::BlankImage(w, h);
    // The pattern (x·7 + y·3) mod 5 == 0 inks (0, 0) and (1, 1), since 7 + 3 = 10. Widths 31, 32
    // and 33 straddle a 32-bit word, and the zero sizes have no pixels at all.
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) page.SetInk(x, y, (x * 7 + y * 3) % 5 == 0);
    GMEM_HANDLE input = MakeDib(page);
    OSR_Session* session = OSR_Init();
    ASSERT_EQ(OSR_Run(session, input, nullptr), OSR_OK) << w << "x" << h;
    GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
    EXPECT_EQ(ReadDib(result), page) << w << "x" << h;
    OSR_DestroyRemoveBoxesImage(result);
    OSR_Done(session);
    gmem_free(input);
  }
}

TEST_F(Exports, OutOfMemoryGivesCodeOneAndAnEmptySession) {
  GMEM_HANDLE input = MakeDib(PlainPage());
  OSR_Session session;
  // Requests: 1 the bitmap record, 2 its pixels, 3 the WorkImage, ..., last the result block.
  std::int64_t requests = 0;
  // A third argument of 0 fails no request, and the count of allocation requests made by a full
  // run is written to `requests`.
  ASSERT_EQ(interface::RunSession(session, input, 0, &requests), OSR_OK);
  // Kept so the first result can be freed at the end: later runs on the same session replace the
  // result field without freeing it.
  GMEM_HANDLE ok = session.resultImage;
  // At least four requests, so request 3 and the last request are distinct failure points.
  ASSERT_GE(requests, 4);

  EXPECT_EQ(interface::RunSession(session, input, 2), OSR_BAD_INPUT);
  EXPECT_EQ(session.sourceBitmap, nullptr);
  // Failing the third request, or the last one that makes the result block, must return
  // OSR_NO_MEMORY and free whatever the run had already made.
  EXPECT_EQ(interface::RunSession(session, input, 3), OSR_NO_MEMORY);
  EXPECT_EQ(session.resultImage, nullptr);
  EXPECT_EQ(session.sourceBitmap, nullptr);
  EXPECT_EQ(interface::RunSession(session, input, requests), OSR_NO_MEMORY);
  EXPECT_EQ(session.resultImage, nullptr);
  EXPECT_EQ(session.sourceBitmap, nullptr);
  // After every failed run the input holds no lock.
  EXPECT_EQ(gmem_unlock(input), -1);
  gmem_free(ok);
  gmem_free(input);
}

// OSR_Done while OSR_Run is under way (the sessions of the library's parts,
// which the exports use): the run's result could never be fetched, so the
// run frees it and says the session ended. The end comes at
// each stage of the run, from the run's own thread or from another one that
// waits for the run to reach the stage (a handshake, no sleeping).
TEST_F(Exports, SessionEndedDuringARunFreesTheRunsResult) {
  // Each case pairs the stage at which the session ends with the thread that ends it.
  GMEM_HANDLE input = MakeDib(PlainPage());
  const struct {
    const char* name;
    interface::RunStage stage;
    bool otherThread;
  } cases[] = {
      {"at the start", interface::RunStage::kStarted, false},
      {"with the result made", interface::RunStage::kResultMade, false},
      {"with the result made, from another thread", interface::RunStage::kResultMade, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSR_Session* session = interface::OpenSession();
    ASSERT_NE(session, nullptr);
    std::promise<void> reached, ended;
    std::future<void> endedSignal = ended.get_future();
    // The run calls this at each stage. On the run's thread it closes the session at once.
    // Otherwise it tells the ender the stage was reached and blocks until the ender has closed the
    // session.
    auto pause = [&](interface::RunStage at) {
      if (at != c.stage) return;
      if (!c.otherThread) {
        interface::CloseSession(session);
        return;
      }
      reached.set_value();
      endedSignal.wait();
    };
    std::thread ender;
    if (c.otherThread) {
      // The ender waits for the run to reach the stage, closes the session, then releases the
      // blocked run.
      ender = std::thread([&, signal = reached.get_future()]() mutable {
        signal.wait();
        interface::CloseSession(session);
        ended.set_value();
      });
    }
    // Whatever stage the session ended at, the run must report OSR_NO_SESSION.
    EXPECT_EQ(interface::RunOnHandle(session, input, pause), OSR_NO_SESSION);
    if (ender.joinable()) {
      // A run that never reached the stage must not leave the ender waiting.
      try {
        // If the run reached the stage, the promise is already satisfied and this throws
        // future_error, which is ignored. Otherwise it wakes the ender so the join cannot hang.
        reached.set_value();
      } catch (const std::future_error&) {
      }
      ender.join();
    }
    EXPECT_EQ(interface::FindSession(session), nullptr);
    // The result the run had made must be freed by the run, so only the caller's input block
    // remains beyond the fixture's starting count.
    EXPECT_EQ(gmem_live_blocks(), liveAtStart_ + 1) << "only the input block is left";
  }
  // A run whose session lives on keeps its result for the caller.
  OSR_Session* session = interface::OpenSession();
  EXPECT_EQ(interface::RunOnHandle(session, input, [](interface::RunStage) {}), OSR_OK);
  // FindSession gives the live record; its result survives CloseSession and belongs to the caller.
  GMEM_HANDLE result = interface::FindSession(session)->resultImage;
  EXPECT_NE(result, nullptr);
  interface::CloseSession(session);
  EXPECT_EQ(OSR_DestroyRemoveBoxesImage(result), nullptr);
  gmem_free(input);
}

TEST(Gmem, ValidatesHandles) {
  const size_t live = gmem_live_blocks();
  GMEM_HANDLE block = gmem_alloc(16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(gmem_live_blocks(), live + 1);
  EXPECT_EQ(gmem_size(block), 16u);
  auto* bytes = static_cast<std::uint8_t*>(gmem_lock(block));
  ASSERT_NE(bytes, nullptr);
  // A new block must be zero-filled.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << "not zero-filled";
  // A second lock returns the same address and raises the lock count to 2. Each unlock then
  // returns the count left: 1, then 0, then -1 once nothing is locked.
  EXPECT_EQ(gmem_lock(block), bytes);
  EXPECT_EQ(gmem_unlock(block), 1);
  EXPECT_EQ(gmem_unlock(block), 0);
  EXPECT_EQ(gmem_unlock(block), -1);

  // A value gmem_alloc never returned; every call must refuse it instead of dereferencing it.
  auto foreign = reinterpret_cast<GMEM_HANDLE>(std::uintptr_t{0xDEADBEEF});
  EXPECT_EQ(gmem_lock(foreign), nullptr);
  EXPECT_EQ(gmem_size(foreign), 0u);
  EXPECT_EQ(gmem_free(foreign), foreign);
  EXPECT_EQ(gmem_free(nullptr), nullptr);

  EXPECT_EQ(gmem_free(block), nullptr);
  // gmem_free returns null when it frees a block and returns the handle itself when it refuses
  // one, here a handle already freed.
  EXPECT_EQ(gmem_free(block), block);
  EXPECT_EQ(gmem_lock(block), nullptr);
  EXPECT_EQ(gmem_live_blocks(), live);

  // A zero-byte block is still a valid handle whose lock gives a non-null address.
  GMEM_HANDLE empty = gmem_alloc(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_NE(gmem_lock(empty), nullptr);
  EXPECT_EQ(gmem_size(empty), 0u);
  gmem_unlock(empty);
  gmem_free(empty);
  // A request the size of the whole address space must fail with null rather than wrap or abort.
  EXPECT_EQ(gmem_alloc(std::numeric_limits<size_t>::max()), nullptr);
}

}  // namespace
}  // namespace ostrel
