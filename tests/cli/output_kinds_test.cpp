// SPDX-License-Identifier: Apache-2.0
// What `-o` does with each kind of file already at the output name: a
// regular file is replaced, a symbolic link followed and its target
// replaced, a FIFO, a character device or standard output written through,
// anything else refused; and what ResolveOutputTarget tells of each.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "file_output.h"
#include "forms.h"
#include "gtest/gtest.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using testing::FormPage;
using testing::ReadText;
using testing::RunShell;

const std::string kTool = std::string("'") + OSTREL_TOOL_PATH + "'";

mode_t KindOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// A Unix socket bound at `path` (the socket is closed again; the name stays).
bool MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// The PNG bytes `file` holds are the cleaned form page.
void ExpectCleanedPng(const std::string& file) {
  const imagekit::LoadResult loaded = imagekit::Load(file, imagekit::Format::kPng);
  ASSERT_TRUE(loaded.ok()) << file << ": " << loaded.error;
  EXPECT_EQ(testing::DifferentPixels(loaded.image, testing::Cleaned(FormPage(3))), 0) << file;
}

struct OutputCase {
  const char* kind;
  // Makes what sits at the output name; false when this system cannot.
  std::function<bool(const std::string& dir)> make;
  const char* command;  // shell command; TOOL stands for the tool
  int exitCode;
  mode_t kindAfter;      // of dir/out.png after the run
  const char* received;  // the file that must hold the cleaned page; empty: none
  const char* message;   // a text standard error must hold; empty: none
};

TEST(OutputKinds, EachKindOfExistingOutput) {
  const std::vector<OutputCase> cases = {
      {"absent", [](const std::string&) { return true; }, "TOOL -o out.png", 0, S_IFREG, "out.png",
       ""},
      {"regular file",
       [](const std::string& dir) {
         testing::WriteBytes(dir + "/out.png", {1, 2, 3});
         return true;
       },
       "TOOL -o out.png", 0, S_IFREG, "out.png", ""},
      {"symbolic link",
       [](const std::string& dir) {
         fs::create_directories(dir + "/real");
         testing::WriteBytes(dir + "/real/target.png", {1, 2, 3});
         fs::create_symlink("real/target.png", dir + "/out.png");
         return true;
       },
       "TOOL -o out.png", 0, S_IFLNK, "real/target.png", ""},
      {"dangling symbolic link",
       [](const std::string& dir) {
         fs::create_symlink("made.png", dir + "/out.png");
         return true;
       },
       "TOOL -o out.png", 0, S_IFLNK, "made.png", ""},
      {"FIFO",
       [](const std::string& dir) { return ::mkfifo((dir + "/out.png").c_str(), 0600) == 0; },
       "timeout 60 cat out.png > got.png & TOOL -o out.png; status=$?; wait; exit $status", 0,
       S_IFIFO, "got.png", ""},
      // A node of the null device, as only root may make one.
      {"character device",
       [](const std::string& dir) {
         return ::mknod((dir + "/out.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       "TOOL -o out.png", 0, S_IFCHR, "", ""},
      {"standard output, a file",
       [](const std::string& dir) {
         fs::create_symlink("/dev/stdout", dir + "/out.png");
         return true;
       },
       "TOOL -o out.png > got.png", 0, S_IFLNK, "got.png", ""},
      {"standard output, a pipe",
       [](const std::string& dir) {
         fs::create_symlink("/proc/self/fd/1", dir + "/out.png");
         return true;
       },
       "TOOL -o out.png | cat > got.png", 0, S_IFLNK, "got.png", ""},
      {"directory",
       [](const std::string& dir) {
         fs::create_directories(dir + "/out.png/inside");
         return true;
       },
       "TOOL -o out.png", 1, S_IFDIR, "", "out.png: it is a directory"},
      {"socket", [](const std::string& dir) { return MakeSocket(dir + "/out.png"); },
       "TOOL -o out.png", 1, S_IFSOCK, "", "out.png: it is a socket"},
  };
  for (const OutputCase& test : cases) {
    SCOPED_TRACE(test.kind);
    const std::string dir = testing::FreshFolder("kinds");
    ASSERT_EQ(imagekit::Save(FormPage(3), dir + "/in.pbm", imagekit::OutputFormat::kPnm), "");
    if (!test.make(dir)) {
      std::printf("skipped: this system cannot make a %s here\n", test.kind);
      continue;
    }
    std::string command = test.command;
    command.replace(command.find("TOOL"), 4, kTool + " remove in.pbm -q --format png");
    command = "exec 2>tool.txt\n" + command + "\n";
    testing::WriteBytes(dir + "/run.sh", std::vector<std::uint8_t>(command.begin(), command.end()));
    EXPECT_EQ(RunShell(dir, "sh run.sh"), test.exitCode) << ReadText(dir + "/tool.txt");
    EXPECT_EQ(KindOf(dir + "/out.png"), test.kindAfter);
    if (*test.received) ExpectCleanedPng(dir + "/" + test.received);
    EXPECT_NE(ReadText(dir + "/tool.txt").find(test.message), std::string::npos)
        << ReadText(dir + "/tool.txt");
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename().string().find(".ostrel-tmp-"), std::string::npos);
    }
  }
}

TEST(OutputKinds, ResolveFollowsLinksAndSortsKinds) {
  const std::string dir = testing::FreshFolder("resolve");
  fs::create_symlink("loop.b", dir + "/loop.a");
  fs::create_symlink("loop.a", dir + "/loop.b");
  fs::create_symlink(dir + "/sub/new.png", dir + "/absolute");
  fs::create_directories(dir + "/sub");
  fs::create_symlink("../absolute", dir + "/sub/relative");
  OutputTarget target;
  EXPECT_NE(ResolveOutputTarget(dir + "/loop.a", target).find("too many symbolic links"),
            std::string::npos);
  ASSERT_EQ(ResolveOutputTarget(dir + "/sub/relative", target), "");
  EXPECT_EQ(fs::path(target.path).lexically_normal(), fs::path(dir + "/sub/new.png"));
  EXPECT_FALSE(target.writeThrough);
  ASSERT_EQ(ResolveOutputTarget("/dev/null", target), "");
  EXPECT_TRUE(target.writeThrough);
  EXPECT_NE(ResolveOutputTarget(dir, target).find("it is a directory"), std::string::npos);
}

}  // namespace
}  // namespace ostrel::cli
