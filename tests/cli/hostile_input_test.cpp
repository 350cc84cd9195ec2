// The tool under input a careless user or an attacker could give it: paths
// that are not regular files, files that do not decode whole.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "forms.h"
#include "gtest/gtest.h"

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

}  // namespace
}  // namespace ostrel::cli
