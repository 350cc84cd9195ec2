// SPDX-License-Identifier: Apache-2.0
// The tool as users meet it: file names that are bytes, output names it
// cannot write, interrupted batches, in-place replacement of protected and
// linked files, leftovers of killed runs, and the smaller usage faults.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "forms.h"
#include "gtest/gtest.h"
#include "page_removal.h"
#include "tool_options.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using testing::FormPage;
using testing::ReadText;
using testing::RunShell;
using testing::RunTool;

// ASSERT_EQ inside a void helper only returns from this helper on failure; the calling test goes
// on, and the failure still marks the test as failed.
void SaveOk(const imagekit::Image& page, const std::string& path, imagekit::OutputFormat format) {
  ASSERT_EQ(imagekit::Save(page, path, format), "") << path;
}

// Hidden files of the tool left in a folder.
std::vector<std::string> Leftovers(const std::string& dir) {
  std::vector<std::string> names;
  // The walk is recursive, so leftovers in subfolders such as the output folder count too.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // A name counts if it holds the tool's temporary marker anywhere or simply begins with a dot,
    // so any hidden file counts, whoever made it; rfind with position 0 is a starts-with test.
    if (name.find(".ostrel-tmp-") != std::string::npos || name.rfind(".", 0) == 0) {
      names.push_back(name);
    }
  }
  return names;
}

// Sizes are compared first, so ColorAt is only called inside both images. Pixels are compared by
// colour, not by palette index, so two pages with different palettes but the same look still
// match.
bool SamePixels(const imagekit::Image& a, const imagekit::Image& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!(a.ColorAt(x, y) == b.ColorAt(x, y))) return false;
    }
  }
  return true;
}

// parse throws on text that is not JSON, so a missing or broken report makes the test fail with an
// exception; SmallerUsageFaults relies on this with EXPECT_NO_THROW.
nlohmann::json ReadReport(const std::string& path) {
  return nlohmann::json::parse(ReadText(path));
}

TEST(ToolFaults, NameThatIsNotUtf8DoesNotStopTheBatch) {
  const std::string dir = testing::FreshFolder("bytes");
  SaveOk(FormPage(0), dir + "/a.pbm", imagekit::OutputFormat::kPnm);
  const std::string bad =
      "bad\xff"
      "name.pbm";
  // The bad name is a byte copy of a valid page, so only its name, not its content, can trouble
  // the tool.
  fs::copy_file(dir + "/a.pbm", dir + "/" + bad);
  SaveOk(FormPage(1), dir + "/z.pbm", imagekit::OutputFormat::kPnm);
  ASSERT_EQ(RunTool(dir, "remove a.pbm bad*.pbm z.pbm -d w --report r.json -q"), 0)
      << ReadText(dir + "/err.txt");
  for (const std::string& name : {std::string("a.pbm"), bad, std::string("z.pbm")}) {
    EXPECT_TRUE(fs::exists(dir + "/w/" + name)) << name;
  }
  const auto report = ReadReport(dir + "/r.json");
  // One entry per input, in command-line order, so the middle entry, index 1, is the file with the
  // non-UTF-8 name.
  ASSERT_EQ(report["files"].size(), 3u);
  const auto& entry = report["files"][1];
  EXPECT_EQ(entry["inputBytes"], "626164ff6e616d652e70626d");
  EXPECT_EQ(entry["outputBytes"], "772f626164ff6e616d652e70626d");
  EXPECT_EQ(entry["status"], "ok");
  // detect always writes a report.
  EXPECT_EQ(RunTool(dir, "detect bad*.pbm -q"), 0);
  // The report is read from out.txt, where RunTool keeps the tool's standard output.
  EXPECT_EQ(ReadReport(dir + "/out.txt")["files"][0]["inputBytes"], "626164ff6e616d652e70626d");
}

TEST(ToolFaults, OutputNameTheToolCannotWriteIsRefused) {
  const std::string dir = testing::FreshFolder("badname");
  SaveOk(FormPage(0), dir + "/in.tif", imagekit::OutputFormat::kTiffG4);
  // Three extensions the tool does not write, plus a name with no extension at all. Each must give
  // exit code 2, a message that points to --format and lists the written formats, and no output
  // file.
  for (const char* name : {"out.jpg", "out.gif", "out.webp", "out"}) {
    EXPECT_EQ(RunTool(dir, std::string("remove in.tif -q -o ") + name), 2) << name;
    EXPECT_NE(ReadText(dir + "/err.txt").find("--format"), std::string::npos) << name;
    EXPECT_NE(ReadText(dir + "/err.txt").find(".bmp and .pdf"), std::string::npos) << name;
    EXPECT_FALSE(fs::exists(dir + "/" + name)) << name;
  }
  // --format says what to write under that name.
  ASSERT_EQ(RunTool(dir, "remove in.tif -q -o out --format png"), 0);
  const auto bytes = testing::ReadBytes(dir + "/out");
  EXPECT_EQ(imagekit::DetectFormat(bytes.data(), bytes.size()), imagekit::Format::kPng);
}

TEST(ToolFaults, InPlaceKeepsModeAndLinks) {
  const std::string dir = testing::FreshFolder("keep");
  SaveOk(FormPage(2), dir + "/private.png", imagekit::OutputFormat::kPng);
  ::chmod((dir + "/private.png").c_str(), 0600);
  SaveOk(FormPage(3), dir + "/target.png", imagekit::OutputFormat::kPng);
  fs::create_symlink("target.png", dir + "/link.png");
  SaveOk(FormPage(4), dir + "/hard.png", imagekit::OutputFormat::kPng);
  fs::create_hard_link(dir + "/hard.png", dir + "/hard2.png");
  ASSERT_EQ(RunTool(dir, "remove private.png link.png hard.png --in-place -q"), 0)
      << ReadText(dir + "/err.txt");

  struct stat info {};
  ASSERT_EQ(::stat((dir + "/private.png").c_str(), &info), 0);
  // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
  // bits, so a kept 0600 compares equal.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_TRUE(fs::is_symlink(dir + "/link.png"));
  // The link must still be a link with the same relative target; the cleaned pixels are then
  // looked for in target.png, not through the link.
  EXPECT_EQ(fs::read_symlink(dir + "/link.png"), "target.png");
  EXPECT_EQ(fs::hard_link_count(dir + "/hard.png"), 2u);
  // The expected pages come from the same removal function the tool uses, with nearest
  // binarization and the tool's default mode.
  const auto cleaned = [](int variant) {
    return RemoveBoxesFromPage(FormPage(variant), imagekit::Binarization::kNearest, false,
                               kDefaultToolMode)
        .cleaned;
  };
  EXPECT_TRUE(SamePixels(imagekit::Load(dir + "/private.png").image, cleaned(2)));
  EXPECT_TRUE(SamePixels(imagekit::Load(dir + "/target.png").image, cleaned(3)));
  EXPECT_TRUE(SamePixels(imagekit::Load(dir + "/hard2.png").image, cleaned(4)));
  EXPECT_TRUE(Leftovers(dir).empty());
}

// SIGINT and SIGTERM while the batch waits for standard input, its second
// file: the first file is done, no later file is started, the report says
// what was done, nothing temporary is left.
TEST(ToolFaults, InterruptedBatchStopsCleanly) {
  // Each signal name is paired with the exit status that wait must report for the tool.
  for (const auto& [signal, code] : {std::pair{"INT", 130}, std::pair{"TERM", 143}}) {
    SCOPED_TRACE(signal);
    const std::string dir = testing::FreshFolder(std::string("signal") + signal);
    // The inputs are a.pbm, then "-" (standard input), then f1.pbm to f12.pbm, which makes 14 in
    // all.
    std::string inputs = "a.pbm -";
    SaveOk(FormPage(0), dir + "/a.pbm", imagekit::OutputFormat::kPnm);
    for (int i = 1; i <= 12; ++i) {
      std::string name = "f";
      name.append(std::to_string(i)).append(".pbm");
      SaveOk(FormPage(i), dir + "/" + name, imagekit::OutputFormat::kPnm);
      inputs.append(" ").append(name);
    }
    // The script makes a FIFO and starts the tool in the background with standard input taken from
    // it. The tool's open of the FIFO blocks until exec 3> opens the writing end. The script waits
    // until out/a.pbm exists, so the tool is then stuck reading "-" with a writer open and no
    // data, and sends the signal there. After a short pause it closes the writer, waits for the
    // tool and stores its exit status in rc.txt.
    std::string text = "mkfifo in.fifo\n'";
    text.append(OSTREL_TOOL_PATH).append("' remove ").append(inputs);
    text.append(" -d out -j 1 -q --report r.json <in.fifo >/dev/null 2>tool.txt &\n");
    text.append("pid=$!\nexec 3>in.fifo\n");
    text.append("while [ ! -e out/a.pbm ]; do sleep 0.05; done\n");
    text.append("kill -").append(signal).append(" $pid\n");
    text.append("sleep 0.3\nexec 3>&-\nwait $pid\necho $? >rc.txt\n");
    testing::WriteBytes(dir + "/run.sh", std::vector<std::uint8_t>(text.begin(), text.end()));
    // RunShell's own result is that of the script; the tool's status is only known through rc.txt.
    ASSERT_EQ(RunShell(dir, "bash run.sh"), 0) << ReadText(dir + "/err.txt");
    EXPECT_EQ(std::stoi(ReadText(dir + "/rc.txt")), code) << ReadText(dir + "/tool.txt");
    const auto report = ReadReport(dir + "/r.json");
    EXPECT_EQ(report["interrupted"], std::string("SIG") + signal);
    // Every input is listed, in order: the files not started as skipped.
    ASSERT_EQ(report["files"].size(), 14u);
    EXPECT_EQ(report["files"][0]["status"], "ok");
    for (const auto& file : report["files"]) {
      // Only the files after "-" are held to the skipped status; the test fixes no status for "-".
      if (file["input"] != "a.pbm" && file["input"] != "-") {
        EXPECT_EQ(file["status"], "skipped");
        EXPECT_EQ(file["error"], "not processed: the batch was interrupted");
      }
    }
    // The last entry being f12.pbm shows the list keeps command-line order up to its end.
    EXPECT_EQ(report["files"][13]["input"], "f12.pbm");
    EXPECT_FALSE(fs::exists(dir + "/out/f12.pbm"));
    EXPECT_TRUE(Leftovers(dir + "/out").empty());
  }
}

TEST(ToolFaults, StaleTemporaryFilesOfDeadRunsAreRemoved) {
  const std::string dir = testing::FreshFolder("stale");
  SaveOk(FormPage(0), dir + "/a.pbm", imagekit::OutputFormat::kPnm);
  fs::create_directories(dir + "/out");
  // Three names sit beside the output. The first has the tool's marker and the number 2147483000
  // where the second has this test's own process id; the third has a different marker. Only the
  // first may be removed.
  const std::string dead = "/out/.a.pbm.ostrel-tmp-2147483000-AbC123";
  const std::string alive = "/out/.b.pbm.ostrel-tmp-" + std::to_string(::getpid()) + "-XyZ789";
  const std::string other = "/out/.a.pbm.tmp-2147483000-AbC123";  // not the tool's
  for (const std::string& name : {dead, alive, other}) testing::WriteBytes(dir + name, {1, 2});
  ASSERT_EQ(RunTool(dir, "remove a.pbm -d out -q"), 0);
  EXPECT_FALSE(fs::exists(dir + dead));
  EXPECT_TRUE(fs::exists(dir + alive));
  EXPECT_TRUE(fs::exists(dir + other));
  // The report's temporary, in the report's own folder.
  fs::create_directories(dir + "/reports");
  // A run that writes its report into reports/ also clears a leftover of the tool there, while
  // still writing the new report.
  const std::string deadReport = "/reports/.rep.json.ostrel-tmp-2147483000-AbC123";
  testing::WriteBytes(dir + deadReport, {1, 2});
  ASSERT_EQ(RunTool(dir, "remove a.pbm -d out -q --report reports/rep.json"), 0);
  EXPECT_FALSE(fs::exists(dir + deadReport));
  EXPECT_TRUE(fs::exists(dir + "/reports/rep.json"));
}

// Output names up to the longest a folder takes are written, by the tool
// and in place, though the temporary name beside them cannot be longer; no
// temporary file stays behind.
TEST(ToolFaults, LongestNamesAreWritten) {
  const std::string dir = testing::FreshFolder("long_names");
  SaveOk(FormPage(0), dir + "/in.pbm", imagekit::OutputFormat::kPnm);
  // Each name is exactly `length` characters long: for 255 it is 251 letters n plus ".pbm".
  for (const std::size_t length : {std::size_t{200}, std::size_t{231}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".pbm";
    EXPECT_EQ(RunTool(dir, "remove in.pbm -o " + name + " -q"), 0) << ReadText(dir + "/err.txt");
    EXPECT_TRUE(fs::exists(dir + "/" + name));
    // The in-place run needs a temporary file beside a name already at full length, so the
    // temporary name cannot simply add to it.
    EXPECT_EQ(RunTool(dir, "remove " + name + " --in-place -q"), 0) << ReadText(dir + "/err.txt");
    // Removing each output keeps the folder count at the end down to what the test made itself.
    fs::remove(dir + "/" + name);
  }
  // Three entries means that no output and no temporary file of any of the six runs is left:
  // in.pbm was saved by the test, and err.txt and out.txt are RunTool's captures.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3)
      << "in.pbm, err.txt and out.txt only";
}

TEST(ToolFaults, SmallerUsageFaults) {
  const std::string dir = testing::FreshFolder("usage2");
  SaveOk(FormPage(0), dir + "/a.pbm", imagekit::OutputFormat::kPnm);
  // The report and an image cannot share standard output.
  EXPECT_EQ(RunTool(dir, "remove - --report - -q <a.pbm"), 2);
  EXPECT_EQ(RunTool(dir, "remove a.pbm -o - --report - -q"), 2);
  // With images going to the folder o, standard output is free for the report alone, and out.txt
  // must then parse as JSON.
  EXPECT_EQ(RunTool(dir, "remove a.pbm -d o --report - -q"), 0);
  EXPECT_NO_THROW(ReadReport(dir + "/out.txt"));
  // An unknown command is named.
  EXPECT_EQ(RunTool(dir, "frobnicate a.pbm"), 2);
  EXPECT_NE(ReadText(dir + "/err.txt").find("unknown command 'frobnicate'"), std::string::npos);
  // remove --help shows examples.
  EXPECT_EQ(RunTool(dir, "remove --help"), 0);
  EXPECT_NE(ReadText(dir + "/out.txt").find("Examples:"), std::string::npos);
}

// Image data is not written to a terminal unless forced, as compressors do;
// `script` gives the tool one. The report is text and may go there.
TEST(ToolFaults, ImageToATerminalOnlyWhenForced) {
  // The test is skipped, not failed, on hosts without the script command.
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  const std::string dir = testing::FreshFolder("terminal");
  SaveOk(FormPage(0), dir + "/a.pbm", imagekit::OutputFormat::kPnm);
  const auto onTerminal = [&](const std::string& arguments) {
    // script runs the tool on a pseudo-terminal and passes what appears there to its own standard
    // output, and so to out.txt. 2>&1 puts the tool's messages on that terminal, and echo rc=
    // records the exit code. The backslash before $? stops the outer shell from expanding it, so
    // the shell that script starts reports the tool's code.
    const std::string command = "script -qec \"'" + std::string(OSTREL_TOOL_PATH) + "' " +
                                arguments + " 2>&1; echo rc=\\$?\" /dev/null";
    EXPECT_EQ(RunShell(dir, command), 0);
    return ReadText(dir + "/out.txt");
  };
  for (const char* arguments :
       {"remove a.pbm -o - -q", "remove - -q <a.pbm", "remove a.pbm -o /dev/stdout -q"}) {
    const std::string said = onTerminal(arguments);
    EXPECT_NE(said.find("will not write image data to a terminal"), std::string::npos) << said;
    EXPECT_NE(said.find("rc=2"), std::string::npos) << said;
  }
  const std::string forced = onTerminal("remove a.pbm -o - -q --force");
  // P4 is the raw PBM signature, so with --force the image bytes really reached the terminal.
  EXPECT_NE(forced.find("P4"), std::string::npos);
  EXPECT_NE(forced.find("rc=0"), std::string::npos);
  // detect needs no --force: its JSON report reaches the terminal.
  EXPECT_NE(onTerminal("detect a.pbm -q").find("\"schemaVersion\""), std::string::npos);
}

// --version names the licence and says of each optional library whether this
// build holds it, as the image layer reports.
TEST(ToolFaults, VersionNamesTheBuildsParts) {
  const std::string dir = testing::FreshFolder("version");
  ASSERT_EQ(RunTool(dir, "--version"), 0);
  const std::string text = ReadText(dir + "/out.txt");
  EXPECT_NE(text.find("Apache License, Version 2.0"), std::string::npos) << text;
  // The expected text is taken from what the image layer says of this build, so the test holds
  // whichever optional libraries are present.
  const imagekit::BuildParts parts = imagekit::PartsOfThisBuild();
  for (const auto& [held, name] : {std::pair{parts.qpdf, "qpdf ("},
                                   {parts.poppler, "Poppler ("},
                                   {parts.jbig2dec, "jbig2dec ("},
                                   {parts.libemf2svg, "libemf2svg ("}}) {
    // The wording must be exact, two spaces after the colon and a parenthesis after the name.
    EXPECT_NE(text.find(std::string(held ? "built in:  " : "left out:  ") + name),
              std::string::npos)
        << text;
  }
}

TEST(ToolFaults, SameOverlayNameFailsTheLaterFile) {
  const std::string dir = testing::FreshFolder("overlays");
  fs::create_directories(dir + "/a");
  fs::create_directories(dir + "/b");
  SaveOk(FormPage(0), dir + "/a/x.pbm", imagekit::OutputFormat::kPnm);
  SaveOk(FormPage(1), dir + "/b/x.pbm", imagekit::OutputFormat::kPnm);
  // Both inputs have the base name x, so both would write ov/x.overlay.png; the run exits with 1,
  // and even with two jobs the message names b/x.pbm, the later input on the command line.
  EXPECT_EQ(RunTool(dir, "remove a/x.pbm b/x.pbm --overlay ov -q -j 2"), 1);
  EXPECT_NE(ReadText(dir + "/err.txt")
                .find("b/x.pbm: its overlays would also be the overlays of "
                      "a/x.pbm"),
            std::string::npos)
      << ReadText(dir + "/err.txt");
  // The overlay left on disk must be the one of a/x.pbm, made from page 0 with the overlay asked
  // for.
  const imagekit::Image overlay = imagekit::Load(dir + "/ov/x.overlay.png").image;
  const imagekit::Image expected =
      RemoveBoxesFromPage(FormPage(0), imagekit::Binarization::kNearest, true).overlay;
  EXPECT_TRUE(SamePixels(overlay, expected));
}

TEST(ToolFaults, UnwritableOutputFolderGivesOneError) {
  const std::string dir = testing::FreshFolder("unwritable");
  std::string inputs;
  for (int i = 0; i < 4; ++i) {
    SaveOk(FormPage(i), dir + "/f" + std::to_string(i) + ".pbm", imagekit::OutputFormat::kPnm);
    inputs += " f" + std::to_string(i) + ".pbm";
  }
  // No one may create files in /proc, root included.
  EXPECT_EQ(RunTool(dir, "remove" + inputs + " -d /proc -q"), 1);
  const std::string errors = ReadText(dir + "/err.txt");
  // Counting newlines in err.txt checks that exactly one line was written.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("/proc: cannot create a file"), std::string::npos) << errors;
}

TEST(ToolFaults, OutputsOfAnEarlierRunAreNotCleanedAgain) {
  const std::string dir = testing::FreshFolder("twice");
  SaveOk(FormPage(0), dir + "/x.png", imagekit::OutputFormat::kPng);
  // RunShell lets the shell expand *.png; the first run makes x.clean.png beside x.png.
  ASSERT_EQ(RunShell(dir, "'" + std::string(OSTREL_TOOL_PATH) + "' remove *.png -q"), 0);
  ASSERT_EQ(RunShell(dir, "'" + std::string(OSTREL_TOOL_PATH) + "' remove *.png -q -v"), 0)
      << ReadText(dir + "/err.txt");
  EXPECT_TRUE(fs::exists(dir + "/x.clean.png"));
  EXPECT_FALSE(fs::exists(dir + "/x.clean.clean.png"));
  EXPECT_NE(ReadText(dir + "/err.txt").find("x.clean.png: skipped"), std::string::npos);
}

}  // namespace
}  // namespace ostrel::cli
