// SPDX-License-Identifier: Apache-2.0
// Batch conveniences: lists of inputs from a file, resuming, suffixes, page
// selections, dry runs and the per-file lines of -v; the limit on standard
// input; the report's page coordinates.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "file_output.h"
#include "forms.h"
#include "gtest/gtest.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using testing::FormPage;
using testing::ReadText;
using testing::RunShell;
using testing::RunTool;

// An empty string from SavePages means success. A failed ASSERT here only leaves this helper, so
// the calling test carries on.
void SaveOk(const std::vector<imagekit::Image>& pages, const std::string& path,
            imagekit::OutputFormat format) {
  ASSERT_EQ(imagekit::SavePages(pages, path, format), "") << path;
}

void WriteText(const std::string& path, const std::string& text) {
  testing::WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Writes f0.pbm to f2.pbm from FormPage(0..2) and returns their names as one argument string for
// the command line.
std::string ThreeFiles(const std::string& dir) {
  for (int i = 0; i < 3; ++i) {
    SaveOk({FormPage(i)}, dir + "/f" + std::to_string(i) + ".pbm", imagekit::OutputFormat::kPnm);
  }
  return "f0.pbm f1.pbm f2.pbm";
}

TEST(BatchOptions, FilesFromListsByLineOrByNul) {
  const std::string dir = testing::FreshFolder("filesfrom");
  ThreeFiles(dir);
  // The list names f0 and f2 only. The f1 checks show that inputs come solely from the list.
  WriteText(dir + "/list.txt", "f0.pbm\nf2.pbm\n");
  ASSERT_EQ(RunTool(dir, "remove --files-from list.txt -d a -q"), 0) << ReadText(dir + "/err.txt");
  EXPECT_TRUE(fs::exists(dir + "/a/f0.pbm"));
  EXPECT_FALSE(fs::exists(dir + "/a/f1.pbm"));
  EXPECT_TRUE(fs::exists(dir + "/a/f2.pbm"));
  // "-" reads the list from standard input, and -0 splits it at NUL bytes instead of newlines.
  ASSERT_EQ(RunShell(dir, "printf 'f1.pbm\\0f2.pbm\\0' | '" + std::string(OSTREL_TOOL_PATH) +
                              "' remove --files-from - -0 -d b -q"),
            0)
      << ReadText(dir + "/err.txt");
  EXPECT_TRUE(fs::exists(dir + "/b/f1.pbm"));
  EXPECT_TRUE(fs::exists(dir + "/b/f2.pbm"));
  // Exit code 2 marks a usage error: a list file that cannot be read, or no inputs at all.
  EXPECT_EQ(RunTool(dir, "remove --files-from missing.txt -q"), 2);
  EXPECT_EQ(RunTool(dir, "remove -q"), 2);
}

TEST(BatchOptions, SkipExistingResumesABatch) {
  const std::string dir = testing::FreshFolder("resume");
  const std::string inputs = ThreeFiles(dir);
  fs::create_directories(dir + "/out");
  // A prior output holding "kept" must survive unchanged. The report entry for f1 (index 1) must
  // say "skipped", while f0 is still processed.
  WriteText(dir + "/out/f1.pbm", "kept");
  ASSERT_EQ(RunTool(dir, "remove " + inputs + " -d out --skip-existing --report r.json -q"), 0);
  EXPECT_EQ(ReadText(dir + "/out/f1.pbm"), "kept");
  EXPECT_TRUE(fs::exists(dir + "/out/f0.pbm"));
  EXPECT_TRUE(fs::exists(dir + "/out/f2.pbm"));
  const auto report = nlohmann::json::parse(ReadText(dir + "/r.json"));
  EXPECT_EQ(report["files"][1]["status"], "skipped");
  EXPECT_EQ(report["files"][0]["status"], "ok");
}

TEST(BatchOptions, SuffixNamesTheOutputs) {
  const std::string dir = testing::FreshFolder("suffix");
  ThreeFiles(dir);
  ASSERT_EQ(RunTool(dir, "remove f0.pbm --suffix _nobox -q"), 0);
  EXPECT_TRUE(fs::exists(dir + "/f0_nobox.pbm"));
  // Exit code 2 for an empty suffix, and for one holding a slash.
  EXPECT_EQ(RunTool(dir, "remove f0.pbm --suffix '' -q"), 2);
  EXPECT_EQ(RunTool(dir, "remove f0.pbm --suffix a/b -q"), 2);
}

TEST(BatchOptions, PagesSelectsPagesOfMultiPageInputs) {
  const std::string dir = testing::FreshFolder("pages");
  SaveOk({FormPage(0), FormPage(1), FormPage(2), FormPage(3), FormPage(4)}, dir + "/m.tif",
         imagekit::OutputFormat::kTiffG4);
  // Pages are numbered from 1, so three of the five pages are written. The report gives each page
  // its own number.
  ASSERT_EQ(RunTool(dir, "remove m.tif --pages 1,3-4 -o out.tif --report r.json -q"), 0)
      << ReadText(dir + "/err.txt");
  const imagekit::PagesResult out = imagekit::LoadPages(dir + "/out.tif");
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out.pages.size(), 3u);
  const auto report = nlohmann::json::parse(ReadText(dir + "/r.json"));
  std::vector<int> numbers;
  for (const auto& page : report["files"][0]["pages"]) numbers.push_back(page["page"]);
  EXPECT_EQ(numbers, (std::vector<int>{1, 3, 4}));
  // A well-formed selection past the last page fails at run time (exit 1), unlike the malformed
  // selections below, which exit 2.
  EXPECT_EQ(RunTool(dir, "remove m.tif --pages 9 -o none.tif -q"), 1);
  for (const char* bad : {"0", "3-1", "x", "1,,2", ""}) {
    EXPECT_EQ(RunTool(dir, std::string("remove m.tif -q --pages '") + bad + "'"), 2) << bad;
  }
}

TEST(BatchOptions, DryRunWritesNothing) {
  const std::string dir = testing::FreshFolder("dry");
  const std::string inputs = ThreeFiles(dir);
  // With --dry-run, neither the output folder nor the report is created; each planned "input ->
  // output" pair goes to standard output.
  ASSERT_EQ(RunTool(dir, "remove " + inputs + " -d out --report r.json --dry-run"), 0);
  EXPECT_FALSE(fs::exists(dir + "/out"));
  EXPECT_FALSE(fs::exists(dir + "/r.json"));
  EXPECT_EQ(ReadText(dir + "/out.txt"),
            "f0.pbm -> out/f0.pbm\nf1.pbm -> out/f1.pbm\nf2.pbm -> out/f2.pbm\n");
  // A name's bytes are printed as they are; a missing input is an error, not
  // a file that would be written; -v adds nothing to what the dry run says.
  const std::string bytes =
      "b\xff"
      "d.pbm";
  fs::copy_file(dir + "/f0.pbm", dir + "/" + bytes);
  // The glob matches only the odd-named copy. The missing input makes the exit code 1, and only
  // its error line reaches err.txt.
  EXPECT_EQ(RunTool(dir, "remove b*.pbm missing.pbm -d out --dry-run -v"), 1);
  EXPECT_EQ(ReadText(dir + "/out.txt"), bytes + " -> out/" + bytes + "\n");
  EXPECT_EQ(ReadText(dir + "/err.txt"),
            "ostrel: missing.pbm: cannot open the file: No such file or directory\n");
}

TEST(BatchOptions, VerboseNamesEachFileAndSumsUp) {
  const std::string dir = testing::FreshFolder("verbose");
  const std::string inputs = ThreeFiles(dir);
  // Even with two jobs, the -v lines appear in input order, followed by the summary line.
  ASSERT_EQ(RunTool(dir, "remove " + inputs + " -d out -v -j 2"), 0);
  EXPECT_EQ(ReadText(dir + "/err.txt"),
            "f0.pbm -> out/f0.pbm\nf1.pbm -> out/f1.pbm\nf2.pbm -> out/f2.pbm\n"
            "ostrel: 3 done, 0 failed, 0 skipped\n");
  // Without -v the summary comes only when something was left out or failed.
  ASSERT_EQ(RunTool(dir, "remove " + inputs + " -d out"), 0);
  EXPECT_EQ(ReadText(dir + "/err.txt"), "");
  EXPECT_EQ(RunTool(dir, "remove " + inputs + " missing.pbm -d out2 --skip-existing"), 1);
  EXPECT_EQ(ReadText(dir + "/err.txt"),
            "ostrel: missing.pbm: cannot open the file: No such file or directory\n"
            "ostrel: 3 done, 1 failed, 0 skipped\n");
  // All three outputs exist in out2 by now, so each is skipped. With -q, nothing is printed and
  // the exit code is 0.
  ASSERT_EQ(RunTool(dir, "remove " + inputs + " -d out2 --skip-existing -q"), 0);
  EXPECT_EQ(ReadText(dir + "/err.txt"), "");
}

// Standard input over the limit is refused instead of read without end.
TEST(StandardInput, LargerThanTheLimitIsRefused) {
  const std::string dir = testing::FreshFolder("stdin");
  const std::string path = dir + "/big";
  {
    // 3 << 16 is 196608 bytes, larger than the 2 << 16 = 131072 limit given to ReadStandardInput
    // below.
    std::vector<std::uint8_t> bytes(3 << 16, 7);
    testing::WriteBytes(path, bytes);
  }
  // Standard input is saved and then pointed at the big file. It is restored before the EXPECTs,
  // so later tests read the real standard input.
  const int saved = ::dup(0);
  const int big = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(big, 0);
  ::dup2(big, 0);
  std::vector<std::uint8_t> read;
  std::string error;
  const bool ok = ReadStandardInput(read, error, 2 << 16);
  ::dup2(saved, 0);
  ::close(big);
  ::close(saved);
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("larger than the limit of 131072 bytes"), std::string::npos) << error;
  // On refusal, nothing read so far is handed back.
  EXPECT_TRUE(read.empty());
}

// The report's rows in page coordinates: the top line above the bottom line,
// y counted from the top row, and the rows in the order of the page.
TEST(ReportCoordinates, RowsAreInPageCoordinates) {
  const std::string dir = testing::FreshFolder("coordinates");
  // A page with two framed rows, so the report must list two rows.
  const imagekit::Image page = FormPage(1, 2);
  SaveOk({page}, dir + "/p.pbm", imagekit::OutputFormat::kPnm);
  ASSERT_EQ(RunTool(dir, "detect p.pbm --report-lines -q"), 0);
  const auto report = nlohmann::json::parse(ReadText(dir + "/out.txt"));
  const auto& pageReport = report["files"][0]["pages"][0];
  ASSERT_EQ(pageReport["rows"].size(), 2u);
  EXPECT_EQ(pageReport["lines"].size(), pageReport["lineCount"]);
  for (const auto& row : pageReport["rows"]) {
    const auto& top = row["topLine"];
    const auto& bottom = row["bottomLine"];
    EXPECT_LT(top["leftY"].get<int>(), bottom["leftY"].get<int>());
    // The frame spans `height` rows ending just above leftY.
    const int upper = row["leftY"].get<int>() - row["height"].get<int>();
    EXPECT_NEAR(upper, top["leftY"].get<int>(), 8);
    // Ink where the report puts the lines.
    const int x = (top["leftX"].get<int>() + top["rightX"].get<int>()) / 2;
    bool ink = false;
    for (int dy = -4; dy <= 4; ++dy) {
      const imagekit::Rgb colour = page.ColorAt(x, top["leftY"].get<int>() + dy);
      ink = ink || colour.red < 128;
    }
    EXPECT_TRUE(ink);
  }
}

}  // namespace
}  // namespace ostrel::cli
