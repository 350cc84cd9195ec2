#include "command_line.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <thread>

namespace ostrel::cli {
namespace {

const std::map<std::string, imagekit::OutputFormat> kFormats = {
    {"tiff-g4", imagekit::OutputFormat::kTiffG4},
    {"png", imagekit::OutputFormat::kPng},
    {"pbm", imagekit::OutputFormat::kPnm},
    {"bmp", imagekit::OutputFormat::kBmp},
};

const std::map<std::string, imagekit::Binarization> kBinarizations = {
    {"nearest", imagekit::Binarization::kNearest},
    {"otsu", imagekit::Binarization::kOtsu},
    {"sauvola", imagekit::Binarization::kSauvola},
};

int DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

// Options that both commands take.
void AddCommonOptions(CLI::App& command, ToolOptions& options, std::string& binarize) {
  command.add_option("inputs", options.inputs, "Image files to read; - reads standard input")
      ->required();
  command
      .add_option("--binarize", binarize,
                  "How colour and grey pages become 1 bit: nearest (default), otsu, sauvola")
      ->check(CLI::IsMember(kBinarizations));
  command
      .add_option("-j,--jobs", options.jobs, "Files and pages processed at once (default: cores)")
      ->check(CLI::Range(1, 1024));
  command.add_flag("-q,--quiet", options.quiet, "No progress line");
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, ToolOptions& options) {
  options.jobs = DefaultJobs();
  CLI::App app{
      "Removes the printed frames of character boxes from black-and-white form images.\n\n"
      "Examples:\n"
      "  ostrel remove scans/*.tif -d clean/           writes clean/NAME.tif for each page file\n"
      "  ostrel remove form.png                        writes form.clean.png beside the input\n"
      "  ostrel remove photo.jpg --binarize sauvola -o form.png\n"
      "  ostrel remove a.tif --overlay check/ --report report.json\n"
      "  ostrel detect form.tif > rows.json            reports the rows of boxes, writes no image\n"
      "  cat form.pbm | ostrel remove - > clean.pbm",
      "ostrel"};
  app.set_version_flag("--version", std::string("ostrel ") + OSTREL_VERSION);
  app.require_subcommand(1);

  CLI::App* remove = app.add_subcommand("remove", "Remove the boxes and write the cleaned images");
  std::string binarize = "nearest";
  std::string format;
  AddCommonOptions(*remove, options, binarize);
  CLI::Option* output = remove->add_option(
      "-o,--output", options.output, "Output file for a single input; - writes standard output");
  CLI::Option* dir = remove->add_option("-d,--output-dir", options.outputDir,
                                        "Folder for the outputs (keeps the input names)");
  CLI::Option* inPlace =
      remove->add_flag("--in-place", options.inPlace, "Replace each input by its cleaned image");
  output->excludes(dir)->excludes(inPlace);
  dir->excludes(inPlace);
  remove
      ->add_option("--format", format,
                   "Output format: tiff-g4, png, pbm, bmp (default: from the output name, "
                   "else the input's format if writable, else png)")
      ->check(CLI::IsMember(kFormats));
  remove->add_option("--overlay", options.overlayDir,
                     "Folder for a colour PNG per page: kept ink black, erased pixels red");
  remove->add_option("--report", options.reportPath, "Write a JSON report of what was found");

  CLI::App* detect =
      app.add_subcommand("detect", "Print the JSON report of the rows of boxes; write no image");
  AddCommonOptions(*detect, options, binarize);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? kExitOk : kExitUsage;
  }
  options.command = detect->parsed() ? Command::kDetect : Command::kRemove;
  options.binarize = kBinarizations.at(binarize);
  if (!format.empty()) options.format = kFormats.at(format);
  if (!options.output.empty() && options.inputs.size() != 1) {
    std::cerr << "ostrel: -o takes a single input; use -d for several\n";
    return kExitUsage;
  }
  int stdinCount = 0;
  for (const std::string& input : options.inputs) stdinCount += input == "-";
  if (stdinCount > 1 || (stdinCount == 1 && options.inPlace)) {
    std::cerr << "ostrel: standard input can be read once and cannot be replaced in place\n";
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace ostrel::cli
