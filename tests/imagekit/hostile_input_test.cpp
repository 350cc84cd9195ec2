// Input an attacker or a careless user could hand the loader: paths that are
// not regular files, bombs that declare more than they hold, files that do
// not decode whole, and long page chains.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace imagekit
