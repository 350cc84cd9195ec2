// SPDX-License-Identifier: Apache-2.0
// The tool under input a careless user or an attacker could give it: paths
// that are not regular files, files that do not decode whole.
#include <leptonica/allheaders.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forms.h"
#include "gtest/gtest.h"
#include "support/bomb_files.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using testing::FormPage;
using testing::RunTool;

// A FIFO among the inputs used to block the batch for ever. `timeout` turns
// such a hang into a failure instead of a stuck test.
TEST(HostileInput, FifoAndFolderAmongTheInputsAreRefusedAndTheBatchGoesOn) {
  const std::string dir = testing::FreshFolder("not-regular");
  ASSERT_EQ(imagekit::Save(FormPage(0), dir + "/a.pbm", imagekit::OutputFormat::kPnm), "");
  ASSERT_EQ(imagekit::Save(FormPage(1), dir + "/b.pbm", imagekit::OutputFormat::kPnm), "");
  ASSERT_EQ(::mkfifo((dir + "/f.png").c_str(), 0600), 0);
  fs::create_directories(dir + "/folder.png");
  EXPECT_EQ(testing::RunShell(dir, "timeout 120 '" + std::string(OSTREL_TOOL_PATH) +
                                       "' remove a.pbm f.png folder.png b.pbm -d out -q"),
            1);
  const std::string errors = testing::ReadText(dir + "/err.txt");
  EXPECT_NE(errors.find("f.png: it is a FIFO"), std::string::npos) << errors;
  EXPECT_NE(errors.find("folder.png: it is a directory"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("larger than the limit"), std::string::npos) << errors;
  EXPECT_TRUE(fs::exists(dir + "/out/a.pbm"));
  EXPECT_TRUE(fs::exists(dir + "/out/b.pbm"));
}

TEST(HostileInput, DeviceIsRefused) {
  const std::string dir = testing::FreshFolder("device");
  EXPECT_EQ(testing::RunShell(dir, "timeout 120 '" + std::string(OSTREL_TOOL_PATH) +
                                       "' remove /dev/zero -o out.png -q"),
            1);
  const std::string errors = testing::ReadText(dir + "/err.txt");
  EXPECT_NE(errors.find("it is a character device"), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(dir + "/out.png"));
}

// Under a limit of 1.5 GB of address space, bombs that used to take
// gigabytes before failing (or an internal error from the allocator) are
// refused from their headers with a text that says why. Skipped under the
// sanitizers, whose shadow memory needs far more address space.
TEST(HostileInput, BombsAreRefusedWithinAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
#endif
  const std::string dir = testing::FreshFolder("bombs");
  testing::WriteBytes(dir + "/tall.png", ostrel::testing::PngBomb(1, 1u << 28, 1, 0));
  testing::WriteBytes(dir + "/colour.png", ostrel::testing::PngBomb(16384, 16384, 8, 2));
  // A valid file: 2^28 rows of one pixel in a real deflate stream.
  testing::WriteBytes(dir + "/valid_tall.png", ostrel::testing::PngOfZeros(1, 1u << 28, 1, 0, {}));
  testing::WriteBytes(dir + "/wide.gif", ostrel::testing::GifBomb(32768, 16384));
  testing::WriteBytes(dir + "/small.gif", ostrel::testing::GifBomb(16384, 16384));
  const std::string pbm = "P4 16384 16384 \x01\x02";
  testing::WriteBytes(dir + "/bitmap.pbm", std::vector<std::uint8_t>(pbm.begin(), pbm.end()));
  testing::WriteBytes(dir + "/packbits.tif", ostrel::testing::TiffBomb(16384, 16384, 32773));
  testing::WriteBytes(dir + "/deflate.tif", ostrel::testing::TiffBomb(16384, 16384, 8));
  // A JPEG whose frame header declares 16384 x 16384 over a few hundred bytes.
  imagekit::EncodeResult jpeg = imagekit::Encode({FormPage(0)}, imagekit::OutputFormat::kJpeg);
  ASSERT_EQ(jpeg.error, "");
  for (std::size_t at = 2; at + 9 < jpeg.bytes.size(); ++at) {
    if (jpeg.bytes[at] == 0xff && jpeg.bytes[at + 1] == 0xc0) {
      for (std::size_t field : {at + 5, at + 7}) {
        jpeg.bytes[field] = 0x40;
        jpeg.bytes[field + 1] = 0x00;
      }
      jpeg.bytes.resize(at + 400 < jpeg.bytes.size() ? at + 400 : jpeg.bytes.size());
      break;
    }
  }
  testing::WriteBytes(dir + "/photo.jpg", jpeg.bytes);

  EXPECT_EQ(
      testing::RunShell(dir, "ulimit -v 1500000; '" + std::string(OSTREL_TOOL_PATH) +
                                 "' remove tall.png valid_tall.png colour.png wide.gif small.gif "
                                 "bitmap.pbm photo.jpg packbits.tif deflate.tif "
                                 "-d out -q -j 2"),
      1);
  const std::string errors = testing::ReadText(dir + "/err.txt");
  EXPECT_EQ(errors.find("internal error"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("bad_alloc"), std::string::npos) << errors;
  for (const char* name : {"tall.png", "valid_tall.png", "colour.png", "small.gif", "bitmap.pbm",
                           "photo.jpg", "packbits.tif", "deflate.tif"}) {
    EXPECT_NE(errors.find(std::string(name) + ": the "), std::string::npos) << name << errors;
  }
  EXPECT_NE(errors.find("wide.gif: the image of 32768 x 16384 pixels is larger than the limit"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("valid_tall.png: the page of 1 x 268435456 pixels would cost"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(fs::exists(dir + "/out/tall.png"));
  // Every input was refused: nothing was written, not even a temporary file.
  EXPECT_TRUE(!fs::exists(dir + "/out") || fs::is_empty(dir + "/out"));
}

// A valid page of two palette colours stored at 8 bits (a quarter of a
// gigabyte of rows at 16384 x 16384) is read at 1 bit per pixel and cleaned
// within a limit that its 8-bit pixels alone would nearly fill.
TEST(HostileInput, TwoColourPagesStoredDeepAreCleanedWithinAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
#endif
  const std::string dir = testing::FreshFolder("two_colour");
  testing::WriteBytes(dir + "/page.png",
                      ostrel::testing::PngOfZeros(16384, 16384, 8, 3, {255, 255, 255, 0, 0, 0}));
  EXPECT_EQ(testing::RunShell(dir, "ulimit -v 1000000; '" + std::string(OSTREL_TOOL_PATH) +
                                       "' remove page.png -o out.png -q"),
            0)
      << testing::ReadText(dir + "/err.txt");
  const imagekit::LoadResult out = imagekit::Load(dir + "/out.png");
  ASSERT_TRUE(out.ok()) << out.error;
  EXPECT_EQ(out.image.width, 16384);
  EXPECT_EQ(out.image.bitsPerPixel, 1);
}

// A cut JPEG is refused by default, saying what was wrong; --accept-partial
// keeps it with its missing rows white.
TEST(HostileInput, CutFileFailsUnlessPartialPagesAreAccepted) {
  const std::string dir = testing::FreshFolder("partial");
  imagekit::EncodeResult jpeg = imagekit::Encode({FormPage(0)}, imagekit::OutputFormat::kJpeg);
  ASSERT_EQ(jpeg.error, "");
  jpeg.bytes.resize(jpeg.bytes.size() * 2 / 3);
  testing::WriteBytes(dir + "/cut.jpg", jpeg.bytes);
  EXPECT_EQ(RunTool(dir, "remove cut.jpg -o strict.png -q"), 1);
  const std::string errors = testing::ReadText(dir + "/err.txt");
  EXPECT_NE(errors.find("did not decode whole"), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(dir + "/strict.png"));
  EXPECT_EQ(RunTool(dir, "remove cut.jpg -o kept.png -q --accept-partial"), 0)
      << testing::ReadText(dir + "/err.txt");
  const imagekit::LoadResult kept = imagekit::Load(dir + "/kept.png");
  ASSERT_TRUE(kept.ok()) << kept.error;
  EXPECT_EQ(kept.image.height, FormPage(0).height);
}

// Cut GIF, PNM and BMP files, which Leptonica reads whole or not at all:
// refused by default, saying why, with nothing written; kept with
// --accept-partial.
TEST(HostileInput, CutGifPnmAndBmpFilesAreKeptOnlyWhenPartialPagesAreAccepted) {
  const std::string dir = testing::FreshFolder("partial_gif_pnm");
  const imagekit::EncodeResult pbm = imagekit::Encode({FormPage(0)}, imagekit::OutputFormat::kPnm);
  ASSERT_EQ(pbm.error, "");
  const imagekit::EncodeResult bmp = imagekit::Encode({FormPage(0)}, imagekit::OutputFormat::kBmp);
  ASSERT_EQ(bmp.error, "");
  PIX* pix = pixReadMem(pbm.bytes.data(), pbm.bytes.size());
  ASSERT_NE(pix, nullptr);
  l_uint8* gifData = nullptr;
  size_t gifSize = 0;
  ASSERT_EQ(pixWriteMem(&gifData, &gifSize, pix, IFF_GIF), 0);
  pixDestroy(&pix);
  const std::vector<std::uint8_t> gif(gifData, gifData + gifSize);
  lept_free(gifData);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* strictSays;
  } cases[] = {
      {"cut.gif", gif, "cut.gif: the GIF page did not decode whole ("},
      {"cut.pbm", pbm.bytes, "cut.pbm: the PNM file declares"},
      {"cut.bmp", bmp.bytes, "cut.bmp: the BMP file declares"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> cut = c.bytes;
    cut.resize(cut.size() * 2 / 3);
    testing::WriteBytes(dir + "/" + c.name, cut);
    EXPECT_EQ(RunTool(dir, std::string("remove ") + c.name + " -o strict.png -q"), 1);
    const std::string errors = testing::ReadText(dir + "/err.txt");
    EXPECT_NE(errors.find(c.strictSays), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(dir + "/strict.png"));
    EXPECT_EQ(RunTool(dir, std::string("remove ") + c.name + " -o kept.png -q --accept-partial"), 0)
        << testing::ReadText(dir + "/err.txt");
    const imagekit::LoadResult kept = imagekit::Load(dir + "/kept.png");
    ASSERT_TRUE(kept.ok()) << kept.error;
    EXPECT_EQ(kept.image.height, FormPage(0).height);
    fs::remove(dir + "/kept.png");
  }
}

// The tool's own single-page G4 output with its strip damaged, by kind of
// damage: refused by default, saying so, with nothing written; with
// --accept-partial the rows before the damage are kept.
TEST(HostileInput, DamagedG4PageIsRefusedUnlessPartialPagesAreAccepted) {
  const std::string dir = testing::FreshFolder("damaged_g4");
  const imagekit::EncodeResult g4 =
      imagekit::Encode({FormPage(0)}, imagekit::OutputFormat::kTiffG4);
  ASSERT_EQ(g4.error, "");
  // The strip comes first, the directory after it.
  const std::size_t stripEnd = g4.bytes[4] | g4.bytes[5] << 8 | g4.bytes[6] << 16;
  const struct {
    const char* name;
    std::uint8_t (*byte)(std::size_t at);
  } kinds[] = {
      {"garbage.tif", [](std::size_t at) { return static_cast<std::uint8_t>(at * 131 + 7); }},
      {"zeros.tif", [](std::size_t) { return std::uint8_t{0}; }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::vector<std::uint8_t> file = g4.bytes;
    for (std::size_t at = stripEnd / 2; at < stripEnd * 2 / 3; ++at) file[at] = kind.byte(at);
    testing::WriteBytes(dir + "/" + kind.name, file);
    EXPECT_EQ(RunTool(dir, std::string("remove ") + kind.name + " -o strict.tif -q"), 1);
    const std::string errors = testing::ReadText(dir + "/err.txt");
    EXPECT_NE(errors.find(std::string(kind.name) + ": the TIFF page 1 did not decode whole ("),
              std::string::npos)
        << errors;
    EXPECT_FALSE(fs::exists(dir + "/strict.tif"));
    EXPECT_EQ(RunTool(dir, std::string("remove ") + kind.name + " -o kept.tif -q --accept-partial"),
              0)
        << testing::ReadText(dir + "/err.txt");
    const imagekit::LoadResult kept = imagekit::Load(dir + "/kept.tif");
    ASSERT_TRUE(kept.ok()) << kept.error;
    EXPECT_EQ(kept.image.height, FormPage(0).height);
    fs::remove(dir + "/kept.tif");
  }
}

}  // namespace
}  // namespace ostrel::cli
