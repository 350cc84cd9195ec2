// SPDX-License-Identifier: Apache-2.0
// Untrusted input: truncated, damaged and oversized files give an error text,
// never a crash, a hang or output on the console.
#include <leptonica/allheaders.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>

#include "fixtures.h"
#include "gtest/gtest.h"

namespace imagekit {
namespace {

using testing::Bytes;

// One test parameter: the name used in test names and messages, and a function that builds a
// sample file that should decode.
struct Sample {
  const char* name;
  std::function<Bytes()> make;
};

// Encodes a 64 x 40 pattern at `bpp` bits per pixel with Leptonica in the file type `iff`.
Bytes Lept(int bpp, int iff) {
  return testing::WithLeptonica(testing::PatternImage(bpp, 64, 40), iff);
}

const Sample kSamples[] = {
    {"png", [] { return Lept(24, IFF_PNG); }},
    {"tiff_g4", [] { return Lept(1, IFF_TIFF_G4); }},
    {"tiff_zip", [] { return Lept(8, IFF_TIFF_ZIP); }},
    {"jpeg", [] { return Lept(24, IFF_JFIF_JPEG); }},
    {"bmp", [] { return Lept(24, IFF_BMP); }},
    {"gif", [] { return Lept(8, IFF_GIF); }},
    {"pnm", [] { return Lept(8, IFF_PNM); }},
    {"jp2", [] { return Lept(24, IFF_JP2); }},
    {"tga", [] { return testing::WithMagick(testing::PatternImage(24, 64, 40), "TGA"); }},
    {"pcx", [] { return testing::WithMagick(testing::PatternImage(24, 64, 40), "PCX"); }},
    {"ras", [] { return testing::WithMagick(testing::PatternImage(24, 64, 40), "SUN"); }},
    {"ico", [] { return testing::IcoFile(testing::PatternImage(24, 16, 16)); }},
    {"pgx", [] { return testing::PgxFile(testing::PatternImage(8, 64, 40), 8, true); }},
    {"wmf", [] { return testing::WmfFile(90, 60); }},
    {"emf", [] { return testing::EmfFile(90, 60); }},
};

// Lets gtest print a parameter by its name in failure messages instead of dumping the struct's
// bytes.
void PrintTo(const Sample& s, std::ostream* os) {
  *os << s.name;
}

// Runs `body` with stdout and stderr sent to a file; returns what was
// written there.
std::string ConsoleOutputOf(const std::function<void()>& body) {
  // Flushing first keeps text buffered before the call out of the capture file.
  std::fflush(stdout);
  std::fflush(stderr);
  const std::string path = testing::TempPath("console.txt");
  // The original descriptors are kept so that 1 and 2 can be pointed back at them after `body`
  // runs.
  const int savedOut = ::dup(1), savedErr = ::dup(2);
  std::FILE* sink = std::fopen(path.c_str(), "w");
  ::dup2(::fileno(sink), 1);
  ::dup2(::fileno(sink), 2);
  body();
  // Flushing before restoring makes text buffered during `body` land in the file, not on the real
  // console.
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(savedOut, 1);
  ::dup2(savedErr, 2);
  ::close(savedOut);
  ::close(savedErr);
  // The sink is closed only once the streams are restored, so everything is written before the
  // file is read back.
  std::fclose(sink);
  const Bytes text = testing::ReadFile(path);
  return std::string(text.begin(), text.end());
}

class Corrupt : public ::testing::TestWithParam<Sample> {};

TEST_P(Corrupt, TruncatedAndDamagedFilesFailCleanly) {
  // `name` is a `const char*`, so it is wrapped in a string to compare the text rather than the
  // pointer.
  if (GetParam().name == std::string("emf") && !PartsOfThisBuild().libemf2svg) {
    GTEST_SKIP() << "this build leaves out the EMF reader";
  }
  const Bytes good = GetParam().make();
  // The untouched sample must load, or failures on the damaged copies below would prove nothing.
  ASSERT_TRUE(LoadFromMemory(good.data(), good.size()).ok());
  const std::string printed = ConsoleOutputOf([&] {
    // Cut short: the first bytes only must fail; longer cuts may decode in part.
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{16}}) {
      // `min` keeps the cut inside files shorter than 16 bytes.
      const LoadResult cut = LoadFromMemory(good.data(), std::min(length, good.size()));
      EXPECT_FALSE(cut.ok()) << "length " << length;
      EXPECT_FALSE(cut.error.empty());
    }
    // The step gives roughly 23 cuts per file; a 2300-byte file steps by 101 bytes. Either outcome
    // is allowed here, but success must match an empty error.
    for (std::size_t length = 17; length < good.size(); length += 1 + good.size() / 23) {
      const LoadResult cut = LoadFromMemory(good.data(), length);
      EXPECT_EQ(cut.ok(), cut.error.empty()) << "length " << length;
    }
    // Damaged: bytes overwritten across the file, header included.
    for (std::size_t at = 0; at < good.size(); at += 1 + good.size() / 31) {
      Bytes damaged = good;
      // XOR with a nonzero constant changes every byte it touches; the `min` stops the four-byte
      // run at the file's end.
      for (std::size_t k = at; k < std::min(at + 4, damaged.size()); ++k) damaged[k] ^= 0xa5;
      const LoadResult result = LoadFromMemory(damaged.data(), damaged.size());
      EXPECT_EQ(result.ok(), result.error.empty()) << "damaged at " << at;
    }
    // Random damage, the same on every run.
    std::mt19937 random(12345);
    for (int trial = 0; trial < 150; ++trial) {
      Bytes damaged = good;
      // Between 1 and 8 bytes are replaced per trial; the fixed seed above makes each run
      // identical.
      const int changes = 1 + static_cast<int>(random() % 8);
      for (int k = 0; k < changes; ++k) {
        damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
      }
      const LoadResult result = LoadFromMemory(damaged.data(), damaged.size());
      EXPECT_EQ(result.ok(), result.error.empty()) << "trial " << trial;
    }
  });
  // Every load ran inside the capture, so any text a decoder printed fails here.
  EXPECT_EQ(printed, "");
}

INSTANTIATE_TEST_SUITE_P(MainFormats, Corrupt, ::testing::ValuesIn(kSamples),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Oversized, RefusedBeforeDecoding) {
  // Headers only, with no pixel data: 100000 x 100000 is 10^10 pixels, so the error must come from
  // the size check, not from running out of data.
  const std::string pnm = "P5\n100000 100000\n255\n";
  std::string pgx = "PG ML +8 100000 100000\n";
  pgx.resize(pgx.size() + 64);
  for (const std::string& text : {pnm, pgx}) {
    const LoadResult result =
        LoadFromMemory(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("limit"), std::string::npos) << result.error;
  }
  // A BMP header that claims 60000 x 60000 pixels.
  Bytes bmp = testing::WithLeptonica(testing::PatternImage(24, 8, 8), IFF_BMP);
  // Offsets 18 and 22 are the BMP width and height fields; the little-endian bytes 0x60, 0xea give
  // 60000.
  for (int field : {18, 22}) {
    bmp[static_cast<std::size_t>(field)] = 0x60;
    bmp[static_cast<std::size_t>(field) + 1] = 0xea;
  }
  // The format is named, so the header claims are checked by the BMP reader without detection.
  const LoadResult result = LoadFromMemory(bmp.data(), bmp.size(), Format::kBmp);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("limit"), std::string::npos) << result.error;
}

TEST(Errors, NameTheReason) {
  const LoadResult missing = Load(testing::TempPath("does-not-exist.png"), Format::kPng);
  EXPECT_NE(missing.error.find("No such file"), std::string::npos) << missing.error;
  const std::string text = "hello, this is not an image at all";
  const LoadResult unknown =
      LoadFromMemory(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  // Detection failure and a forced-format mismatch give different texts.
  EXPECT_EQ(unknown.error, "unknown image format");
  const LoadResult asPng =
      LoadFromMemory(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), Format::kPng);
  EXPECT_EQ(asPng.error, "not a PNG file");
}

}  // namespace
}  // namespace imagekit
