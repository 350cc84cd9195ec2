// SPDX-License-Identifier: Apache-2.0
// The built tool end to end: batches with a bad file, multi-page TIFF,
// -j 2 against -j 1, in-place replacement, standard streams, the report.
#include <leptonica/allheaders.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "forms.h"
#include "gtest/gtest.h"
#include "page_removal.h"
#include "tool_options.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using testing::Cleaned;
using testing::DifferentPixels;
using testing::FormPage;
using testing::ReadBytes;
using testing::RunTool;

// Loads an image and, on failure, records a non-fatal error naming the path and the load error,
// then returns whatever image the result holds.
imagekit::Image LoadOk(const std::string& path) {
  const imagekit::LoadResult result = imagekit::Load(path);
  EXPECT_TRUE(result.ok()) << path << ": " << result.error;
  return result.image;
}

// SavePages returns an empty string on success and a message otherwise; an ASSERT inside a void
// helper only returns from the helper, so the calling test goes on after a failed save.
void SaveOk(const std::vector<imagekit::Image>& pages, const std::string& path,
            imagekit::OutputFormat format) {
  ASSERT_EQ(imagekit::SavePages(pages, path, format), "") << path;
}

// Three good inputs in PNG, G4 TIFF and PNM sit among a broken PNG and a missing BMP; the tool
// must go past both failures, name each on stderr and exit 1.
TEST(Tool, BatchWithOneBadFileGoesOnAndExitsOne) {
  const std::string dir = testing::FreshFolder("batch");
  SaveOk({FormPage(0)}, dir + "/a.png", imagekit::OutputFormat::kPng);
  SaveOk({FormPage(1)}, dir + "/b.tif", imagekit::OutputFormat::kTiffG4);
  SaveOk({FormPage(2)}, dir + "/c.pbm", imagekit::OutputFormat::kPnm);
  // Begins with the PNG signature and then breaks off after seven bytes.
  testing::WriteBytes(dir + "/bad.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  const auto before = ReadBytes(dir + "/a.png");

  EXPECT_EQ(RunTool(dir, "remove a.png bad.png b.tif c.pbm missing.bmp -q"), 1);
  const std::string errors = testing::ReadText(dir + "/err.txt");
  EXPECT_NE(errors.find("bad.png: "), std::string::npos) << errors;
  EXPECT_NE(errors.find("missing.bmp: cannot open the file"), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(dir + "/bad.clean.png"));
  EXPECT_EQ(ReadBytes(dir + "/a.png"), before);  // inputs untouched
  // The variant follows the order of the names, matching FormPage(0), FormPage(1) and FormPage(2)
  // saved as a, b and c.
  int variant = 0;
  for (const char* name : {"a.clean.png", "b.clean.tif", "c.clean.pbm"}) {
    SCOPED_TRACE(name);
    const imagekit::Image out = LoadOk(dir + "/" + name);
    EXPECT_EQ(out.bitsPerPixel, 1);
    EXPECT_EQ(DifferentPixels(out, Cleaned(FormPage(variant++))), 0);
  }
  // No temporary files are left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
  // Four inputs (missing.bmp never existed), three outputs and the two captured streams; any
  // temporary file left behind would raise the count.
  EXPECT_EQ(files, 4 + 3 + 2);  // inputs, outputs, out.txt and err.txt
}

// Three pages saved as plain TIFF must come back as a three-page TIFF in which every page is G4
// compressed and matches its cleaned page.
TEST(Tool, MultiPageTiffGivesMultiPageG4) {
  const std::string dir = testing::FreshFolder("multipage");
  const std::vector<imagekit::Image> pages = {FormPage(0, 1), FormPage(3, 2), FormPage(5, 3)};
  SaveOk(pages, dir + "/pages.tif", imagekit::OutputFormat::kTiff);
  ASSERT_EQ(RunTool(dir, "remove pages.tif -j 2 -q"), 0) << testing::ReadText(dir + "/err.txt");
  const std::vector<std::uint8_t> bytes = ReadBytes(dir + "/pages.clean.tif");
  const imagekit::PagesResult out = imagekit::LoadPagesFromMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(out.ok()) << out.error;
  ASSERT_EQ(out.pages.size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // readHeaderMemTiff reads the header of page i straight from the bytes and returns 0 on
    // success, which gives the compression of that page in `format`.
    l_int32 w, h, bps, spp, res, cmap, format = 0;
    ASSERT_EQ(readHeaderMemTiff(bytes.data(), bytes.size(), static_cast<l_int32>(i), &w, &h, &bps,
                                &spp, &res, &cmap, &format),
              0);
    EXPECT_EQ(format, IFF_TIFF_G4) << "page " << i;
    EXPECT_EQ(DifferentPixels(out.pages[i], Cleaned(pages[i])), 0) << "page " << i;
  }
}

// Takes the report by value and drops the timings, a file's "seconds" and a page's
// "removalSeconds", which differ between runs, so the rest can be compared exactly.
nlohmann::json WithoutTimes(nlohmann::json report) {
  for (auto& file : report["files"]) {
    file.erase("seconds");
    for (auto& page : file["pages"]) page.erase("removalSeconds");
  }
  return report;
}

// An output that cannot be put in place fails its own file, by name, while
// the files around it are written; with two jobs as with one.
TEST(Tool, OutputThatCannotBeCommittedFailsOnlyItsFile) {
  const std::vector<std::string> names = {"f0.tif", "f1.tif", "f2.tif", "f3.tif"};
  // Each job count gets its own folder, so the two runs do not see each other's outputs.
  for (const std::string jobs : {"1", "2"}) {
    SCOPED_TRACE("-j " + jobs);
    const std::string dir = testing::FreshFolder("commit" + jobs);
    std::string inputs;
    for (std::size_t i = 0; i < names.size(); ++i) {
      SaveOk({FormPage(static_cast<int>(i))}, dir + "/" + names[i],
             imagekit::OutputFormat::kTiffG4);
      inputs.append(" ").append(names[i]);
    }
    // A non-empty folder at out/f2.tif stops f2's output from being put in place.
    fs::create_directories(dir + "/out/f2.tif/inside");  // in the way of f2's output
    EXPECT_EQ(RunTool(dir, "remove" + inputs + " -d out -q -j " + jobs), 1);
    const std::string errors = testing::ReadText(dir + "/err.txt");
    // The message names the input first and then the output path as given relative to the run
    // folder.
    EXPECT_NE(errors.find("f2.tif: out/f2.tif: it is a directory"), std::string::npos) << errors;
    for (const std::size_t i : {0u, 1u, 3u}) {
      EXPECT_EQ(
          DifferentPixels(LoadOk(dir + "/out/" + names[i]), Cleaned(FormPage(static_cast<int>(i)))),
          0)
          << names[i];
    }
    // Three outputs plus the blocking folder: f2 leaves no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/out"), fs::directory_iterator()), 4);
  }
}

// Six single-page files and one four-page file are cleaned once with one job and once with two;
// outputs, overlays and reports must match.
TEST(Tool, TwoJobsGiveTheSameBytesAsOne) {
  const std::string dir = testing::FreshFolder("jobs");
  std::string inputs;
  for (int i = 0; i < 6; ++i) {
    SaveOk({FormPage(i, 1 + i % 3)}, dir + "/f" + std::to_string(i) + ".tif",
           imagekit::OutputFormat::kTiffG4);
    inputs += " f" + std::to_string(i) + ".tif";
  }
  SaveOk({FormPage(6), FormPage(7), FormPage(8), FormPage(9)}, dir + "/many.tif",
         imagekit::OutputFormat::kTiffG4);
  inputs += " many.tif";
  ASSERT_EQ(RunTool(dir, "remove" + inputs + " -d one -j 1 --report one.json --overlay ov1"), 0);
  ASSERT_EQ(RunTool(dir, "remove" + inputs + " -d two -j 2 --report two.json --overlay ov2"), 0);
  // Every output of the one-job run must have a byte-identical namesake in the two-job folder.
  for (const auto& entry : fs::directory_iterator(dir + "/one")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(ReadBytes(entry.path().string()), ReadBytes(dir + "/two/" + name)) << name;
  }
  for (const auto& entry : fs::directory_iterator(dir + "/ov1")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(ReadBytes(entry.path().string()), ReadBytes(dir + "/ov2/" + name)) << name;
  }
  // The four-page input has an overlay named by its page number, here the fourth.
  EXPECT_TRUE(fs::exists(dir + "/ov1/many.overlay-4.png"));
  auto one = nlohmann::json::parse(testing::ReadText(dir + "/one.json"));
  auto two = nlohmann::json::parse(testing::ReadText(dir + "/two.json"));
  // The outputs differ only by folder, so the two-job report's paths are rewritten under one/
  // before the comparison.
  for (auto& file : two["files"]) {
    file["output"] = "one/" + fs::path(file["output"].get<std::string>()).filename().string();
  }
  EXPECT_EQ(WithoutTimes(one), WithoutTimes(two));
}

TEST(Tool, TwoInputsNeverWriteOneOutput) {
  const std::string dir = testing::FreshFolder("collide");
  fs::create_directories(dir + "/x");
  fs::create_directories(dir + "/y");
  SaveOk({FormPage(0)}, dir + "/x/p.png", imagekit::OutputFormat::kPng);
  SaveOk({FormPage(1)}, dir + "/y/p.png", imagekit::OutputFormat::kPng);
  // Both inputs map to out/p.png; with two jobs, it is still the second in command order that is
  // refused, and the first that is written.
  EXPECT_EQ(RunTool(dir, "remove x/p.png y/p.png -d out -q -j 2"), 1);
  EXPECT_NE(testing::ReadText(dir + "/err.txt").find("y/p.png: its output would also be"),
            std::string::npos)
      << testing::ReadText(dir + "/err.txt");
  EXPECT_EQ(DifferentPixels(LoadOk(dir + "/out/p.png"), Cleaned(FormPage(0))), 0);
}

// An output folder that would overwrite the input is refused, exits 1, leaves the bytes as they
// were and points to --in-place; with --in-place the input itself is replaced and no .clean file
// appears.
TEST(Tool, ReplacesInPlaceOnlyWhenAsked) {
  const std::string dir = testing::FreshFolder("inplace");
  SaveOk({FormPage(4)}, dir + "/form.bmp", imagekit::OutputFormat::kBmp);
  const auto original = ReadBytes(dir + "/form.bmp");
  // An output folder that holds the input would overwrite it: refused.
  EXPECT_EQ(RunTool(dir, "remove form.bmp -d . -q"), 1);
  EXPECT_EQ(ReadBytes(dir + "/form.bmp"), original);
  EXPECT_NE(testing::ReadText(dir + "/err.txt").find("--in-place"), std::string::npos);

  ASSERT_EQ(RunTool(dir, "remove form.bmp --in-place -q"), 0);
  const imagekit::Image replaced = LoadOk(dir + "/form.bmp");
  EXPECT_EQ(DifferentPixels(replaced, Cleaned(FormPage(4))), 0);
  EXPECT_FALSE(fs::exists(dir + "/form.clean.bmp"));
}

// "-" reads the image from stdin and writes the result to stdout, which lands in out.txt; those
// bytes must equal the file written for the same input by name, and be PNM like the input.
TEST(Tool, StandardInputToStandardOutput) {
  const std::string dir = testing::FreshFolder("streams");
  SaveOk({FormPage(1)}, dir + "/form.pbm", imagekit::OutputFormat::kPnm);
  ASSERT_EQ(RunTool(dir, "remove - -q <form.pbm"), 0) << testing::ReadText(dir + "/err.txt");
  const std::vector<std::uint8_t> piped = ReadBytes(dir + "/out.txt");
  ASSERT_EQ(RunTool(dir, "remove form.pbm -q"), 0);
  EXPECT_EQ(piped, ReadBytes(dir + "/form.clean.pbm"));
  EXPECT_EQ(imagekit::DetectFormat(piped.data(), piped.size()), imagekit::Format::kPnm);
}

TEST(Tool, ReportSchema) {
  const std::string dir = testing::FreshFolder("report");
  SaveOk({FormPage(2, 2)}, dir + "/form.png", imagekit::OutputFormat::kPng);
  // Starts with the little-endian TIFF header and is far too short to hold a page, so this file
  // fails while the PNG succeeds.
  testing::WriteBytes(dir + "/junk.tif", {'I', 'I', 42, 0, 9, 9});
  EXPECT_EQ(RunTool(dir, "remove form.png junk.tif --report r.json -q"), 1);
  const auto report = nlohmann::json::parse(testing::ReadText(dir + "/r.json"));
  EXPECT_EQ(report["tool"], "ostrel");
  ASSERT_EQ(report["files"].size(), 2u);
  const auto& good = report["files"][0];
  EXPECT_EQ(good["input"], "form.png");
  EXPECT_EQ(good["output"], "form.clean.png");
  EXPECT_EQ(good["status"], "ok");
  EXPECT_TRUE(good["seconds"].is_number());
  ASSERT_EQ(good["pages"].size(), 1u);
  const auto& page = good["pages"][0];
  EXPECT_EQ(page["page"], 1);
  EXPECT_EQ(page["width"], FormPage(2, 2).width);
  EXPECT_TRUE(page["removalSeconds"].is_number());
  const imagekit::Image in = FormPage(2, 2), out = LoadOk(dir + "/form.clean.png");
  // The erased count must equal the drop in ink pixels from input to output.
  EXPECT_EQ(page["erasedPixels"], testing::InkPixels(in) - testing::InkPixels(out));
  ASSERT_EQ(page["rows"].size(), 2u);
  for (const auto& row : page["rows"]) {
    for (const char* key : {"leftX", "leftY", "rightX", "rightY", "height"}) {
      EXPECT_TRUE(row[key].is_number_integer()) << key;
    }
    EXPECT_TRUE(row["angle"].is_number());
    // Tick lists appear only with --report-lines.
    EXPECT_FALSE(row.contains("ticksDown"));
    // A row names its lines by their geometry; the lines in full come with
    // --report-lines.
    for (const char* line : {"topLine", "bottomLine"}) {
      ASSERT_EQ(row[line].size(), 4u) << row[line];
      for (const char* key : {"leftX", "leftY", "rightX", "rightY"}) {
        EXPECT_TRUE(row[line][key].is_number_integer()) << line << "." << key;
      }
    }
    ASSERT_FALSE(row["cells"].empty());
    for (const auto& cell : row["cells"]) {
      for (const char* key : {"index", "field"}) EXPECT_TRUE(cell[key].is_number_integer()) << key;
      EXPECT_EQ(cell["box"].size(), 4u);
      EXPECT_EQ(cell["corners"].size(), 4u);
      EXPECT_TRUE(cell["inferred"].is_boolean());
    }
  }
  // The lines of the page only when asked for; their count always.
  EXPECT_FALSE(page.contains("lines"));
  EXPECT_GE(page["lineCount"], 4);
  EXPECT_EQ(report["schemaVersion"], 4);
  EXPECT_TRUE(good["error"].is_null());
  // A run that finished records "interrupted" as null.
  EXPECT_TRUE(report["interrupted"].is_null());
  const auto& bad = report["files"][1];
  EXPECT_EQ(bad["status"], "error");
  EXPECT_TRUE(bad["output"].is_null());
  EXPECT_TRUE(bad["error"].is_string());

  // detect prints the same report and writes no image.
  fs::remove(dir + "/form.clean.png");
  EXPECT_EQ(RunTool(dir, "detect form.png junk.tif -q"), 1);
  auto printed = nlohmann::json::parse(testing::ReadText(dir + "/out.txt"));
  EXPECT_FALSE(fs::exists(dir + "/form.clean.png"));
  // Detect's printed report must equal the written one apart from timings, with the good file's
  // output set to null.
  auto written = report;
  written["files"][0]["output"] = nullptr;
  EXPECT_EQ(WithoutTimes(printed), WithoutTimes(written));

  // With --report-lines the rows carry their lines in full, and the page every line.
  ASSERT_EQ(RunTool(dir, "detect form.png --report-lines -q"), 0);
  const auto full = nlohmann::json::parse(testing::ReadText(dir + "/out.txt"));
  const auto& fullPage = full["files"][0]["pages"][0];
  // With --report-lines the page lists every line, and their number equals lineCount.
  EXPECT_EQ(fullPage["lines"].size(), fullPage["lineCount"]);
  for (const auto& row : fullPage["rows"]) {
    for (const char* side : {"ticksDown", "ticksUp"}) {
      ASSERT_TRUE(row[side].is_array());
      EXPECT_FALSE(row[side].empty());
      for (const auto& tick : row[side]) {
        for (const char* key : {"firstX", "lastX", "meanLength", "columnCount"}) {
          EXPECT_TRUE(tick[key].is_number_integer()) << key;
        }
      }
    }
    for (const char* line : {"topLine", "bottomLine"}) {
      for (const char* key : {"leftX", "leftY", "rightX", "rightY", "span", "coveredLength",
                              "thickness", "density", "kind"}) {
        EXPECT_TRUE(row[line][key].is_number_integer()) << line << "." << key;
      }
      EXPECT_TRUE(row[line]["members"].is_array());
    }
  }
}

// The progress line is drawn only when stderr is a terminal and -q is not
// given; `script` gives the tool a terminal.
TEST(Tool, ProgressLineOnlyOnATerminal) {
  // The test needs script(1) to give the tool a terminal, and is skipped without it.
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  const std::string dir = testing::FreshFolder("progress");
  SaveOk({FormPage(0)}, dir + "/a.png", imagekit::OutputFormat::kPng);
  SaveOk({FormPage(1)}, dir + "/b.png", imagekit::OutputFormat::kPng);
  const std::string tool = OSTREL_TOOL_PATH;
  auto onTerminal = [&](const std::string& flags) {
    // script -qec runs the command under a pseudo-terminal, quietly, returning its exit code;
    // stderr is sent to stdout inside it, so the progress line lands in out.txt, and /dev/null
    // takes the typescript.
    const std::string command =
        "script -qec \"'" + tool + "' remove a.png b.png -d out " + flags + " 2>&1\" /dev/null";
    return testing::RunShell(dir, command);
  };
  ASSERT_EQ(onTerminal(""), 0);
  // After both files the progress line reads "2/2 files, 2 pages".
  EXPECT_NE(testing::ReadText(dir + "/out.txt").find("2/2 files, 2 pages"), std::string::npos)
      << testing::ReadText(dir + "/out.txt");
  ASSERT_EQ(onTerminal("-q"), 0);
  EXPECT_EQ(testing::ReadText(dir + "/out.txt").find("files,"), std::string::npos);
  // Not a terminal: nothing on stderr.
  ASSERT_EQ(RunTool(dir, "remove a.png b.png -d out2"), 0);
  // Without a terminal stderr stays empty even without -q.
  EXPECT_EQ(testing::ReadText(dir + "/err.txt"), "");
}

TEST(Tool, BadUsageExitsTwo) {
  const std::string dir = testing::FreshFolder("usage");
  SaveOk({FormPage(0)}, dir + "/a.png", imagekit::OutputFormat::kPng);
  // No arguments, no input, two inputs with one -o, an unknown format, an unknown option, zero
  // jobs, -o with -d, detect without input and an unknown command must each exit 2 with a message
  // on stderr.
  for (const char* arguments :
       {"", "remove", "remove a.png a.png -o x.png", "remove a.png --format gif",
        "remove a.png --no-such-option", "remove a.png -j 0", "remove a.png -o x.png -d out",
        "detect", "frobnicate a.png"}) {
    EXPECT_EQ(RunTool(dir, arguments), 2) << arguments;
    EXPECT_FALSE(testing::ReadText(dir + "/err.txt").empty()) << arguments;
  }
  // Help is not an error: both the top-level and the remove help exit 0 and name the command and
  // its main options.
  EXPECT_EQ(RunTool(dir, "--help"), 0);
  const std::string help = testing::ReadText(dir + "/out.txt");
  EXPECT_NE(help.find("ostrel remove"), std::string::npos);
  EXPECT_EQ(RunTool(dir, "remove --help"), 0);
  const std::string removeHelp = testing::ReadText(dir + "/out.txt");
  for (const char* option : {"--output", "--output-dir", "--in-place", "--format", "--binarize",
                             "--jobs", "--quiet", "--overlay", "--report"}) {
    EXPECT_NE(removeHelp.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace ostrel::cli
