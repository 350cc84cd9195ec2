// SPDX-License-Identifier: Apache-2.0
// The file-extension table: extension (lower-cased) to format code.
#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "imagekit/imagekit.h"

namespace imagekit {
namespace {

// In the order the entries are tried.
constexpr std::array<std::pair<std::string_view, Format>, 23> kExtensionTable{{
    {"bmp", Format::kBmp}, {"jpg", Format::kJpeg}, {"jpeg", Format::kJpeg}, {"gif", Format::kGif},
    {"png", Format::kPng}, {"ico", Format::kIco},  {"tiff", Format::kTiff}, {"tif", Format::kTiff},
    {"tga", Format::kTga}, {"pcx", Format::kPcx},  {"wbmp", Format::kWbmp}, {"wmf", Format::kWmf},
    {"emf", Format::kWmf}, {"jp2", Format::kJp2},  {"j2k", Format::kJp2},   {"jpc", Format::kJpc},
    {"j2c", Format::kJpc}, {"pgx", Format::kPgx},  {"ras", Format::kRas},   {"pnm", Format::kPnm},
    {"pgm", Format::kPnm}, {"ppm", Format::kPnm},  {"pdf", Format::kPdf},
}};

}  // namespace

// Takes the text after the last dot and lower-cases it byte by byte: "scan.Page.TIF" gives "tif",
// and a path with no dot gives an empty string.
std::string ExtensionOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(path.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

Format FormatFromExtension(std::string_view extension) {
  // Linear scan with exact, case-sensitive comparison, so the argument must already be lower-cased
  // as ExtensionOf returns it. Several names share a format ("emf" gives kWmf, "j2k" gives kJp2),
  // and a name not in the table gives kUnknown.
  for (const auto& [name, format] : kExtensionTable) {
    if (name == extension) return format;
  }
  return Format::kUnknown;
}

}  // namespace imagekit
