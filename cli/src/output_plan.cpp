// SPDX-License-Identifier: Apache-2.0
#include "output_plan.h"

#include <filesystem>
#include <system_error>

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;

// Only the input formats listed here can be written back in their own format; any other yields
// nothing, so ChooseOutputFormat falls back to PNG and an in-place run is refused.
std::optional<imagekit::OutputFormat> WritableFormatOf(imagekit::Format format) {
  switch (format) {
    case imagekit::Format::kTiff:
      return imagekit::OutputFormat::kTiffG4;
    case imagekit::Format::kPng:
      return imagekit::OutputFormat::kPng;
    case imagekit::Format::kPnm:
      return imagekit::OutputFormat::kPnm;
    case imagekit::Format::kBmp:
      return imagekit::OutputFormat::kBmp;
    case imagekit::Format::kPdf:
      return imagekit::OutputFormat::kPdf;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Only the file name's extension counts, not a dot in a folder name; "jpg" is not matched, so a
// .jpg output name falls through to the input's format or PNG.
std::optional<imagekit::OutputFormat> FormatOfName(const std::string& path) {
  const std::string extension = imagekit::ExtensionOf(fs::path(path).filename().string());
  if (extension == "tif" || extension == "tiff") return imagekit::OutputFormat::kTiffG4;
  if (extension == "png") return imagekit::OutputFormat::kPng;
  if (extension == "pbm" || extension == "pnm") return imagekit::OutputFormat::kPnm;
  if (extension == "bmp") return imagekit::OutputFormat::kBmp;
  if (extension == "pdf") return imagekit::OutputFormat::kPdf;
  return std::nullopt;
}

namespace {

// fs::equivalent catches two existing paths to one file (hard links included) but fails when one
// does not exist yet; the canonical comparison then catches, say, "a/../x.png" against "x.png",
// and any error counts as different files.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error) && !error;
}

}  // namespace

const char* ExtensionFor(imagekit::OutputFormat format) {
  switch (format) {
    case imagekit::OutputFormat::kTiffG4:
    case imagekit::OutputFormat::kTiff:
      return "tif";
    case imagekit::OutputFormat::kPng:
      return "png";
    case imagekit::OutputFormat::kPnm:
      return "pbm";
    case imagekit::OutputFormat::kBmp:
      return "bmp";
    case imagekit::OutputFormat::kJpeg:
      return "jpg";
    case imagekit::OutputFormat::kPdf:
      return "pdf";
  }
  // Reached only for a value outside the enumerators listed.
  return "png";
}

imagekit::OutputFormat ChooseOutputFormat(const ToolOptions& options, const std::string& outputPath,
                                          imagekit::Format inputFormat) {
  if (options.format) return *options.format;
  // Standard output has no name to take a format from.
  if (!outputPath.empty() && outputPath != "-") {
    if (auto byName = FormatOfName(outputPath)) return *byName;
  }
  if (auto own = WritableFormatOf(inputFormat)) return *own;
  return imagekit::OutputFormat::kPng;
}

OutputPlan PlanOutput(const ToolOptions& options, const std::string& input,
                      imagekit::Format inputFormat) {
  OutputPlan plan;
  if (!options.output.empty()) {
    plan.path = options.output;
    plan.format = ChooseOutputFormat(options, plan.path, inputFormat);
  } else if (input == "-") {
    plan.path.assign(1, '-');  // standard output
    plan.format = ChooseOutputFormat(options, "", inputFormat);
  } else if (options.inPlace) {
    plan.path = input;
    plan.format = ChooseOutputFormat(options, "", inputFormat);
    // Example: a PNG file named "x.tif" has own format PNG but a name asking for TIFF G4, so it is
    // refused; so is "page.tif" with --format png.
    const auto own = WritableFormatOf(inputFormat);
    if (!own || *own != plan.format ||
        (FormatOfName(input) && *FormatOfName(input) != plan.format)) {
      plan.error =
          "cannot be replaced in place: its format is not one the tool writes "
          "(write it elsewhere with -d or -o)";
    }
    // Returns before the same-file check, which would always refuse replacing the input itself.
    return plan;
  } else {
    plan.format = ChooseOutputFormat(options, "", inputFormat);
    const fs::path source(input);
    const fs::path keptExtension = source.extension();
    const auto ownFormat = FormatOfName(input);
    // Example: "scan.tiff" written as TIFF G4 keeps ".tiff"; a JPEG "a.jpg" becomes "a" + suffix +
    // ".png", and with -d the suffix is left out.
    const std::string extension = ownFormat && *ownFormat == plan.format
                                      ? keptExtension.string()
                                      : std::string(".") + ExtensionFor(plan.format);
    const std::string stem = source.stem().string();
    if (!options.outputDir.empty()) {
      plan.path = (fs::path(options.outputDir) / (stem + extension)).string();
    } else {
      plan.path = (source.parent_path() / (stem + options.suffix + extension)).string();
    }
  }
  if (plan.path != "-" && input != "-" && SameFile(plan.path, input)) {
    plan.error = "the output would replace the input (use --in-place to allow it)";
  }
  return plan;
}

}  // namespace ostrel::cli
