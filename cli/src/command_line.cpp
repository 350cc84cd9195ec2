// SPDX-License-Identifier: Apache-2.0
#include "command_line.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <thread>

#include "file_output.h"
#include "output_plan.h"

namespace ostrel::cli {
namespace {

// Names accepted by --format. The IsMember check admits only these keys, so the later at() lookup
// finds each parsed name.
const std::map<std::string, imagekit::OutputFormat> kFormats = {
    {"tiff-g4", imagekit::OutputFormat::kTiffG4}, {"png", imagekit::OutputFormat::kPng},
    {"pbm", imagekit::OutputFormat::kPnm},        {"bmp", imagekit::OutputFormat::kBmp},
    {"pdf", imagekit::OutputFormat::kPdf},
};

// Names accepted by --binarize; they are looked up with at() after parsing, as for --format.
const std::map<std::string, imagekit::Binarization> kBinarizations = {
    {"nearest", imagekit::Binarization::kNearest},
    {"otsu", imagekit::Binarization::kOtsu},
    {"sauvola", imagekit::Binarization::kSauvola},
};

// Names accepted by --report-format.
const std::map<std::string, ReportFormat> kReportFormats = {
    {"json", ReportFormat::kJson},
    {"jsonl", ReportFormat::kJsonLines},
};

// Words the pre-scan in ParseCommandLine accepts as a command. They must match the subcommands
// added there.
const char* const kCommands[] = {"remove", "detect", "cells"};

// Names accepted by --mode.
const std::map<std::string, RemovalMode> kModes = {
    {"classic", RemovalMode::kClassic},
    {"enhanced", RemovalMode::kEnhanced},
};

// hardware_concurrency returns 0 when the count is unknown, and one job is used then.
int DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

// What the options of both commands fill in beside ToolOptions.
struct CommonText {
  // These defaults are the ones the help texts name. Each subcommand gets its own CommonText
  // because CLI11 binds each option to a variable.
  std::string binarize = "otsu";
  std::string mode = "enhanced";
  std::string filesFrom;
  bool nulSeparated = false;
  std::string pages;
  std::string reportFormat = "json";
};

// "1,3-5" as a set of page numbers; false when it is not such a list.
bool ParsePages(const std::string& text, std::set<std::size_t>& pages) {
  // Items are split at commas. Looping while at <= size lets an empty text, ",," or a trailing
  // comma yield an empty item, and stoul rejects it by throwing. "1,3-5" gives items "1" and
  // "3-5", so {1, 3, 4, 5}. Overlapping ranges merge in the set.
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, end - at);
    const std::size_t dash = item.find('-');
    // Numbers too large for stoul throw out_of_range, and the catch below turns that into false as
    // well.
    try {
      std::size_t used = 0;
      const std::size_t first = std::stoul(item.substr(0, dash), &used);
      // used must cover the whole part before the dash, so "3x" fails. An item such as "-5" leaves
      // nothing before the dash and stoul throws. Page 0 is refused because pages count from 1.
      if (used != (dash == std::string::npos ? item.size() : dash) || first == 0) return false;
      std::size_t last = first;
      if (dash != std::string::npos) {
        last = std::stoul(item.substr(dash + 1), &used);
        // Reversed ranges fail ("5-3"). A range may span at most 100001 pages: "1-100001" passes
        // and "1-100002" fails. This bounds the set's size. "3-" leaves nothing after the dash, so
        // stoul throws.
        if (used != item.size() - dash - 1 || last < first || last - first > 100000) return false;
      }
      for (std::size_t page = first; page <= last; ++page) pages.insert(page);
    } catch (const std::exception&) {
      return false;
    }
    // After the last item end equals text.size(), so at becomes size + 1 and the loop ends.
    at = end + 1;
  }
  return !pages.empty();
}

// Used by all three subcommands. The ToolOptions fields are shared, but only the subcommand that
// is parsed writes to them.
void AddCommonOptions(CLI::App& command, ToolOptions& options, CommonText& text) {
  command.add_option("inputs", options.inputs, "Image files to read; - reads standard input");
  command.add_option("--files-from", text.filesFrom,
                     "Read more input names from FILE, one per line (- reads standard input)");
  command.add_flag("-0,--null", text.nulSeparated,
                   "The names of --files-from end with a NUL byte instead of a newline");
  command
      .add_option("--binarize", text.binarize,
                  "How colour and grey pages become 1 bit: otsu (default), sauvola, nearest")
      ->check(CLI::IsMember(kBinarizations));
  command
      .add_option("--pages", text.pages,
                  "Only these pages of multi-page inputs, e.g. 1,3-5 (default: every page)")
      ->check([](const std::string& value) {
        std::set<std::size_t> pages;
        return ParsePages(value, pages) ? std::string()
                                        : "--pages takes page numbers and ranges such as 1,3-5";
      });
  // CLI11 refuses values outside 1..1024 as a usage error. The default comes from DefaultJobs, set
  // before parsing.
  command
      .add_option("-j,--jobs", options.jobs, "Files and pages processed at once (default: cores)")
      ->check(CLI::Range(1, 1024));
  command
      .add_option("--mode", text.mode,
                  "Removal rules: enhanced (default; also dashed, faded, broken, double, "
                  "skewed and stacked rows, keeps tables) or classic (those of the "
                  "library's C functions)")
      ->check(CLI::IsMember(kModes));
  command.add_flag("-q,--quiet", options.quiet, "No progress line");
  command.add_flag("-v,--verbose", options.verbose, "Name each file as it is done");
  command.add_flag("--accept-partial", options.load.acceptPartialPages,
                   "Keep a page of a cut or damaged file, its missing rows white, "
                   "instead of failing the file");
  command
      .add_option("--dpi", options.load.pdfDpi,
                  "Resolution at which PDF pages without a scan image are rendered (default 300)")
      ->check(CLI::Range(20, 1200));
  command.add_flag("--report-lines", options.reportLines,
                   "Give every line found on each page in the report, and each row's lines "
                   "with their pieces (it grows large)");
  command
      .add_option("--report-format", text.reportFormat,
                  "Layout of the report: json (one document, the default) or jsonl (JSON "
                  "Lines: a head line, a line per file, a tail line)")
      ->check(CLI::IsMember(kReportFormats));
}

// Appends the names listed in `path` ("-": standard input).
bool ReadFileList(const std::string& path, bool nulSeparated, std::vector<std::string>& names) {
  // Empty names are skipped, so blank lines or doubled NUL bytes are ignored. The result is false
  // when the file cannot be opened, or when reading stopped before end of file, which in->eof()
  // detects. A last name with no delimiter after it is still kept.
  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) return false;
    in = &file;
  }
  std::string name;
  while (std::getline(*in, name, nulSeparated ? '\0' : '\n')) {
    if (!name.empty()) names.push_back(name);
  }
  return in->eof();
}

// The version, the licence and which optional libraries this build holds.
std::string VersionText() {
  const imagekit::BuildParts parts = imagekit::PartsOfThisBuild();
  // Formats one line per optional library, marked as built in or left out according to
  // PartsOfThisBuild.
  const auto part = [](bool held, const char* line) {
    return std::string(held ? "  built in:  " : "  left out:  ") + line + "\n";
  };
  return std::string("ostrel ") + OSTREL_VERSION +
         "\nLicensed under the Apache License, Version 2.0.\nOptional parts:\n" +
         part(parts.qpdf, "qpdf (Apache-2.0): PDF files read and written") +
         part(parts.poppler,
              "Poppler (GPL-2.0-or-later): PDF pages without a scan image rendered") +
         part(parts.jbig2dec, "jbig2dec (AGPL-3.0-or-later): JBIG2 scans in PDF files") +
         part(parts.libemf2svg, "libemf2svg (GPL-2.0): EMF files") +
         (parts.poppler || parts.jbig2dec || parts.libemf2svg
              ? "The copyleft parts built in bind this program as a whole."
              : "This build holds no copyleft part.");
}

// True only when the path resolves to the file that standard output is open on. "-" returns false
// because it means standard output already. A name that cannot be resolved also counts as not
// standard output.
bool NamesStandardOutput(const std::string& path) {
  if (path.empty() || path == "-") return false;
  OutputTarget target;
  return ResolveOutputTarget(path, target).empty() && target.standardOutput;
}

// Prints the message with the tool's prefix and gives exit code 2.
int Usage(const std::string& message) {
  std::cerr << "ostrel: " << message << "\n";
  return kExitUsage;
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, ToolOptions& options) {
  // Set before parsing so that -j/--jobs can override it.
  options.jobs = DefaultJobs();
  // The first word that is not an option must be a command; CLI11 would
  // only say that one is required.
  for (int i = 1; i < argc; ++i) {
    // The top-level app only has flags that take no value (--help, --version), so the first word
    // without a leading dash is where the command must stand. A lone "-" input is skipped as well.
    if (argv[i][0] == '-') continue;
    bool known = false;
    for (const char* command : kCommands) known = known || std::strcmp(argv[i], command) == 0;
    if (!known) {
      return Usage(std::string("unknown command '") + argv[i] +
                   "' (the commands are remove, detect and cells; see ostrel --help)");
    }
    // Only the first such word is checked; the words after it belong to the subcommand.
    break;
  }
  CLI::App app{
      "Removes the printed frames of character boxes from black-and-white form images.\n\n"
      "Examples:\n"
      "  ostrel remove scans/*.tif -d clean/           writes clean/NAME.tif for each page file\n"
      "  ostrel remove form.png                        writes form.clean.png beside the input\n"
      "  ostrel remove photo.jpg --binarize sauvola -o form.png\n"
      "  ostrel remove a.tif --overlay check/ --report report.json\n"
      "  ostrel remove scan.pdf -o clean.pdf           cleans the scan images of a PDF in place\n"
      "  ostrel detect form.tif > rows.json            reports the rows of boxes, writes no image\n"
      "  ostrel remove form.tif --cells boxes/ --cell-size 28\n"
      "                                                an image of each box, and their index\n"
      "  ostrel cells form.tif > boxes.jsonl           one line per box, writes no image\n"
      "  cat form.pbm | ostrel remove - > clean.pbm",
      "ostrel"};
  app.set_version_flag("--version", VersionText());
  // Exactly one subcommand. This is why the mapping after parsing may fall back to remove.
  app.require_subcommand(1);

  CLI::App* remove = app.add_subcommand("remove", "Remove the boxes and write the cleaned images");
  remove->footer(
      "Examples:\n"
      "  ostrel remove scans/*.tif -d clean/           clean/NAME.tif for each input\n"
      "  ostrel remove form.png                        form.clean.png beside the input\n"
      "  ostrel remove scan.tif -o clean.png           one input, named output\n"
      "  ostrel remove photo.jpg --binarize sauvola -o form.png\n"
      "  ostrel remove a.tif --overlay check/ --report report.json\n"
      "  find scans -name '*.tif' -print0 | ostrel remove --files-from - -0 -d clean/ \\\n"
      "      --skip-existing                           resume an interrupted batch\n"
      "  cat form.pbm | ostrel remove - > clean.pbm    as a filter\n\n"
      "Exit status: 0 all done, 1 some file failed, 2 bad usage, 130/143 interrupted.");
  // Kept outside CommonText because only remove takes --format.
  std::string format;
  CommonText removeText;
  AddCommonOptions(*remove, options, removeText);
  CLI::Option* output = remove->add_option(
      "-o,--output", options.output, "Output file for a single input; - writes standard output");
  CLI::Option* dir = remove->add_option("-d,--output-dir", options.outputDir,
                                        "Folder for the outputs (keeps the input names)");
  CLI::Option* inPlace =
      remove->add_flag("--in-place", options.inPlace, "Replace each input by its cleaned image");
  // -o, -d and --in-place exclude each other pairwise. CLI11 reports any pair given together as a
  // parse error, which maps to exit code 2 below.
  output->excludes(dir)->excludes(inPlace);
  dir->excludes(inPlace);
  remove
      ->add_option("--format", format,
                   "Output format: tiff-g4, png, pbm, bmp, pdf (default: from the output name, "
                   "else the input's format if writable, else png)")
      ->check(CLI::IsMember(kFormats));
  remove->add_option("--suffix", options.suffix,
                     "Added to the input's name for an output beside it (default: .clean)");
  remove->add_flag("-f,--force", options.force,
                   "Write image data to standard output even when it is a terminal");
  remove->add_flag("--skip-existing", options.skipExisting,
                   "Leave out inputs whose output exists (to resume a batch)");
  remove->add_flag("--dry-run", options.dryRun,
                   "Print what would be written, read and write nothing");
  remove->add_option("--overlay", options.overlayDir,
                     "Folder for a colour PNG per page: kept ink black, erased pixels red");
  remove->add_option("--report", options.reportPath,
                     "Write a JSON report of what was found (- for standard output)");
  CLI::Option* cells = remove->add_option(
      "--cells", options.cellsDir,
      "Folder for a 1-bit PNG of each box's cleaned content, STEM-pPAGE-rROW-cCELL.png, "
      "and STEM.cells.jsonl, their index (one JSON line per box)");
  // --cell-size needs --cells, so square images are only made where box images are written.
  remove
      ->add_option("--cell-size", options.cellSize,
                   "With --cells, also each box's ink centred and scaled into a square of N "
                   "pixels (STEM-pPAGE-rROW-cCELL-NxN.png), as digit recognizers take it")
      ->check(CLI::Range(8, 1024))
      ->needs(cells);

  CLI::App* detect =
      app.add_subcommand("detect", "Print the JSON report of the rows of boxes; write no image");
  detect->footer(
      "Examples:\n"
      "  ostrel detect form.tif > rows.json\n"
      "  ostrel detect scans/*.tif --report-lines > everything.json");
  CommonText detectText;
  // detect and cells add only the common options. Because of that, -o, -d, --report, --cells and
  // the like are parse errors under them.
  AddCommonOptions(*detect, options, detectText);

  CLI::App* cellsCommand = app.add_subcommand(
      "cells", "Print one JSON line per box found (place, field, ink); write no image");
  cellsCommand->footer(
      "Examples:\n"
      "  ostrel cells form.tif > boxes.jsonl\n"
      "  ostrel cells scans/*.tif --mode classic");
  CommonText cellsText;
  AddCommonOptions(*cellsCommand, options, cellsText);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // app.exit prints the help, the version or the error and returns CLI11's code. 0 (help or
    // version) stays 0, and every other code becomes kExitUsage.
    const int code = app.exit(error);
    return code == 0 ? kExitOk : kExitUsage;
  }
  // require_subcommand(1) guarantees one subcommand was parsed, so when it is neither detect nor
  // cells it is remove.
  options.command = detect->parsed()         ? Command::kDetect
                    : cellsCommand->parsed() ? Command::kCells
                                             : Command::kRemove;
  // Only the parsed subcommand's CommonText holds the user's words. The others keep their
  // defaults.
  const CommonText& text = detect->parsed()         ? detectText
                           : cellsCommand->parsed() ? cellsText
                                                    : removeText;
  options.binarize = kBinarizations.at(text.binarize);
  options.mode = kModes.at(text.mode);
  options.reportFormat = kReportFormats.at(text.reportFormat);
  if (!format.empty()) options.format = kFormats.at(format);
  // The result is ignored because the --pages check already accepted this same text.
  if (!text.pages.empty()) ParsePages(text.pages, options.pages);
  // Names from --files-from are appended after those given as arguments, so they come later in the
  // batch.
  if (!text.filesFrom.empty() && !ReadFileList(text.filesFrom, text.nulSeparated, options.inputs)) {
    return Usage("cannot read the list of files " + text.filesFrom);
  }
  if (options.inputs.empty()) return Usage("no input files (name them, or use --files-from)");
  // A name of standard output (/dev/stdout, /dev/fd/1) is standard output:
  // written in place, in the order of the inputs, never renamed over.
  if (NamesStandardOutput(options.output)) options.output = "-";
  if (NamesStandardOutput(options.reportPath)) options.reportPath = "-";
  // Checked after --files-from has added its names, so -o with one argument and a list that adds
  // more is refused.
  if (!options.output.empty() && options.inputs.size() != 1) {
    return Usage("-o takes a single input; use -d for several");
  }
  // With neither --format nor a name FormatOfName knows, the output format cannot be chosen. "-"
  // is left out of this check because it has no name to go by.
  if (!options.output.empty() && options.output != "-" && !options.format &&
      !FormatOfName(options.output)) {
    return Usage("cannot tell the output format from the name " + options.output +
                 " (the tool writes .tif, .tiff, .png, .pbm, .pnm, .bmp and .pdf); "
                 "name the format with --format");
  }
  // Counts every use of standard input: --files-from - counts one, and so does each "-" input.
  // Thus --files-from - together with an input "-" gives 2 and is refused.
  int stdinCount = text.filesFrom == "-";
  for (const std::string& input : options.inputs) stdinCount += input == "-";
  if (stdinCount > 1 || (stdinCount == 1 && options.inPlace)) {
    return Usage("standard input can be read once and cannot be replaced in place");
  }
  const bool stdinImage =
      std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end();
  // The image goes to standard output with -o -, or when "-" is read and neither -o nor -d names a
  // place. Only remove writes images.
  const bool imageToStdout = options.command == Command::kRemove &&
                             (options.output == "-" ||
                              (options.output.empty() && options.outputDir.empty() && stdinImage));
  if (options.reportPath == "-" && imageToStdout) {
    return Usage("the report and the image cannot both go to standard output");
  }
  // Refused only for a real write, which excludes --dry-run and --force, when file descriptor 1 is
  // a terminal.
  if (imageToStdout && !options.dryRun && !options.force && ::isatty(1)) {
    return Usage(
        "will not write image data to a terminal; redirect standard output, or use --force");
  }
  // A "/" in the suffix would put the output into another folder or make a name that is not a
  // plain file name.
  if (!options.suffix.empty() && options.suffix.find('/') != std::string::npos) {
    return Usage("--suffix cannot hold a /");
  }
  // An output beside its input with an empty suffix would have the input's own name.
  if (options.suffix.empty() && options.command == Command::kRemove && options.output.empty() &&
      options.outputDir.empty() && !options.inPlace) {
    return Usage("an empty --suffix would replace the inputs (use --in-place for that)");
  }
  // Nothing to stop for: the caller goes on and runs the command with the filled options.
  return std::nullopt;
}

}  // namespace ostrel::cli
