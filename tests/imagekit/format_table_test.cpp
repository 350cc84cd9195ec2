// SPDX-License-Identifier: Apache-2.0
// The file-extension table and the extension of a path.
#include "gtest/gtest.h"
#include "imagekit/imagekit.h"

namespace imagekit {
namespace {

// Several extensions share one format: "emf" maps to kWmf alongside "wmf", and "j2k" maps to kJp2
// rather than kJpc.
TEST(FormatTable, EveryExtension) {
  const std::pair<const char*, Format> table[] = {
      {"bmp", Format::kBmp},   {"gif", Format::kGif},   {"jpg", Format::kJpeg},
      {"jpeg", Format::kJpeg}, {"png", Format::kPng},   {"ico", Format::kIco},
      {"tiff", Format::kTiff}, {"tif", Format::kTiff},  {"tga", Format::kTga},
      {"pcx", Format::kPcx},   {"wbmp", Format::kWbmp}, {"wmf", Format::kWmf},
      {"emf", Format::kWmf},   {"jp2", Format::kJp2},   {"j2k", Format::kJp2},
      {"jpc", Format::kJpc},   {"j2c", Format::kJpc},   {"pgx", Format::kPgx},
      {"ras", Format::kRas},   {"pnm", Format::kPnm},   {"pgm", Format::kPnm},
      {"ppm", Format::kPnm},
  };
  for (const auto& [extension, format] : table) {
    EXPECT_EQ(FormatFromExtension(extension), format) << extension;
    EXPECT_EQ(static_cast<int>(format) > 0, true);
  }
  // The numbers are fixed.
  EXPECT_EQ(static_cast<int>(Format::kTiff), 6);
  // Pinning these values ties the enumerators' numbering to the numbers the test expects.
  EXPECT_EQ(static_cast<int>(Format::kRas), 15);
  // Lookup is exact: upper case ("JPG"), a trailing space, an empty string and formats outside the
  // table all give kUnknown.
  for (const char* other : {"pcd", "pbm", "webp", "", "JPG", "tif "}) {
    EXPECT_EQ(FormatFromExtension(other), Format::kUnknown) << other;
  }
}

// ExtensionOf lower-cases the text after the last dot, even past a slash ("dir.v2/file" gives
// "v2/file"). A name with no dot or a trailing dot gives an empty string, while a leading dot
// still counts.
TEST(FormatTable, ExtensionOfPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"image.JPG", "jpg"}, {"scan.pcd", "pcd"},        {"a.tar.gz", "gz"},    {"noextension", ""},
      {"trailing.", ""},    {"dir.v2/file", "v2/file"}, {"/x/Y.TiFf", "tiff"}, {".png", "png"},
  };
  for (const auto& [path, extension] : cases) EXPECT_EQ(ExtensionOf(path), extension) << path;
  // Because ExtensionOf lower-cases, "image.JPG" resolves even though FormatFromExtension("JPG")
  // is unknown.
  EXPECT_EQ(FormatFromExtension(ExtensionOf("image.JPG")), Format::kJpeg);
  EXPECT_EQ(FormatFromExtension(ExtensionOf("scan.pcd")), Format::kUnknown);
}

}  // namespace
}  // namespace imagekit
