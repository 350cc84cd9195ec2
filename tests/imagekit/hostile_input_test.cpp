// Input an attacker or a careless user could hand the loader: paths that are
// not regular files, bombs that declare more than they hold, files that do
// not decode whole, and long page chains.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "gtest/gtest.h"

namespace imagekit {
namespace {

namespace fs = std::filesystem;

// Paths that are not regular files are refused at once with a text naming
// what they are: a FIFO without a writer would block a read for ever and a
// device would never end.
TEST(NotARegularFile, RefusedWithWhatItIs) {
  const std::string folder = testing::TempPath("folder.png");
  fs::create_directories(folder);
  const std::string fifo = testing::TempPath("fifo.png");
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* says;
  } cases[] = {
      {folder, "it is a directory"},
      {fifo, "it is a FIFO"},
      {"/dev/zero", "it is a character device"},
      {"/dev/null", "it is a character device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const LoadResult one = Load(c.path);
    EXPECT_FALSE(one.ok());
    EXPECT_EQ(one.error.rfind(c.says, 0), 0u) << one.error;
    const PagesResult all = LoadPages(c.path, Format::kPng);
    EXPECT_FALSE(all.ok());
    EXPECT_EQ(all.error, one.error);
  }
  // A link to a regular file is still read.
  const std::string target = testing::TempPath("target.pbm");
  ASSERT_EQ(Save(testing::PatternImage(1, 9, 5), target, OutputFormat::kPnm), "");
  const std::string link = testing::TempPath("link.pbm");
  fs::remove(link);
  fs::create_symlink(target, link);
  EXPECT_TRUE(Load(link).ok()) << Load(link).error;
  fs::remove(fifo);
}

// Headers that declare 60000 x 60000 pixels over a few bytes of data: refused
// from the header, before anything is decoded, with a text that names the
// limit (no option of another program).
TEST(Bombs, DeclaredSizeOfOtherFormatsIsCheckedFromTheHeader) {
  const Image small = testing::PatternImage(24, 8, 8);
  struct Patch {
    const char* coder;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
  };
  const Patch patches[] = {
      {"TGA", {{12, 0x60}, {13, 0xea}, {14, 0x60}, {15, 0xea}}},
      {"SUN", {{4, 0}, {5, 0}, {6, 0xea}, {7, 0x60}, {8, 0}, {9, 0}, {10, 0xea}, {11, 0x60}}},
      {"PCX", {{8, 0x60}, {9, 0xea}, {10, 0x60}, {11, 0xea}, {66, 0x62}, {67, 0xea}}},
  };
  for (const Patch& patch : patches) {
    SCOPED_TRACE(patch.coder);
    testing::Bytes file = testing::WithMagick(small, patch.coder);
    for (const auto& [at, value] : patch.bytes) file[at] = value;
    const LoadResult result = LoadFromMemory(file.data(), file.size());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("larger than the limit of 268435456 pixels"), std::string::npos)
        << result.error;
    EXPECT_EQ(result.error.find("-limit"), std::string::npos) << result.error;
  }
}

}  // namespace
}  // namespace imagekit
