// SPDX-License-Identifier: Apache-2.0
// Outputs reach their place only whole: a pending file leaves the target as it
// was until its commit, and one dropped or failing leaves no trace.
#include "file_output.h"

#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "forms.h"
#include "gtest/gtest.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

int EntriesIn(const std::string& dir) {
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++entries;
  return entries;
}

TEST(PendingFile, ReplacesTheTargetOnlyOnCommit) {
  const std::string dir = testing::FreshFolder("pending");
  const std::string target = dir + "/out.bin";
  testing::WriteBytes(target, {1, 2, 3});
  PendingFile file;
  ASSERT_EQ(file.Write(target, Bytes{4, 5, 6, 7}), "");
  EXPECT_TRUE(file.pending());
  EXPECT_EQ(testing::ReadBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(EntriesIn(dir), 2);  // the target and the hidden temporary file
  ASSERT_EQ(file.Commit(), "");
  EXPECT_FALSE(file.pending());
  EXPECT_EQ(testing::ReadBytes(target), (std::vector<std::uint8_t>{4, 5, 6, 7}));
  EXPECT_EQ(EntriesIn(dir), 1);
}

TEST(PendingFile, DroppedUncommittedLeavesNothing) {
  const std::string dir = testing::FreshFolder("dropped");
  {
    PendingFile file;
    ASSERT_EQ(file.Write(dir + "/out.bin", Bytes{9}), "");
    PendingFile moved = std::move(file);  // the move carries the duty to clean up
    EXPECT_FALSE(file.pending());
    EXPECT_TRUE(moved.pending());
  }
  EXPECT_EQ(EntriesIn(dir), 0);
}

TEST(PendingFile, FailedRenameRemovesTheTemporaryFile) {
  const std::string dir = testing::FreshFolder("blocked");
  PendingFile file;
  ASSERT_EQ(file.Write(dir + "/out.bin", Bytes{1}), "");
  fs::create_directories(dir + "/out.bin/inside");  // a non-empty folder cannot be replaced
  EXPECT_NE(file.Commit().find("cannot rename the output into place"), std::string::npos);
  EXPECT_EQ(EntriesIn(dir), 1);
  EXPECT_TRUE(fs::is_directory(dir + "/out.bin"));
}

// Files are created with the permissions the umask leaves of 0666, however
// many threads create files at once; the umask itself is never changed.
TEST(PendingFile, NewFilesTakeTheUmask) {
  const std::string dir = testing::FreshFolder("umask");
  const mode_t saved = ::umask(027);
  std::vector<std::thread> threads;
  std::vector<std::string> errors(8);
  for (std::size_t i = 0; i < errors.size(); ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 20 && errors[i].empty(); ++round) {
        PendingFile file;
        const std::string name = dir + "/f" + std::to_string(i) + "-" + std::to_string(round);
        errors[i] = file.Write(name, Bytes{1});
        if (errors[i].empty()) errors[i] = file.Commit();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const mode_t during = ::umask(saved);
  EXPECT_EQ(during, 027u);
  for (const std::string& error : errors) EXPECT_EQ(error, "");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    ++files;
    EXPECT_EQ(static_cast<unsigned>(entry.status().permissions()), 0640u) << entry.path();
  }
  EXPECT_EQ(files, 8 * 20);
}

TEST(PendingFile, MissingFolderIsNamed) {
  PendingFile file;
  EXPECT_NE(file.Write("/nonexistent-folder-of-ostrel/out.bin", Bytes{1})
                .find("cannot create a file in the output folder"),
            std::string::npos);
  EXPECT_FALSE(file.pending());
}

}  // namespace
}  // namespace ostrel::cli
