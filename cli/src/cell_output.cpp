// SPDX-License-Identifier: Apache-2.0
#include "cell_output.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "cell_images.h"
#include "cells_json.h"
#include "file_output.h"
#include "page_coordinates.h"

namespace ostrel::cli {
namespace {

// Encodes one image as a PNG and writes it to dir/name through WriteFileSafely. An encoding error
// is prefixed with the name, a writing error with the full path; the result is empty on success.
std::string WritePng(const std::string& dir, const std::string& name,
                     const imagekit::Image& image) {
  const imagekit::EncodeResult png = imagekit::Encode({image}, imagekit::OutputFormat::kPng);
  if (!png.error.empty()) return name + ": " + png.error;
  const std::string path = (std::filesystem::path(dir) / name).string();
  if (std::string error = WriteFileSafely(path, png.bytes); !error.empty()) {
    return path + ": " + error;
  }
  return {};
}

}  // namespace

// Stem "form", page 2, row 0, cell 3 gives "form-p2-r0-c3.png". With squareSize 28 it gives
// "form-p2-r0-c3-28x28.png".
std::string CellFileName(const std::string& stem, std::size_t page, std::size_t row,
                         std::int32_t cell, std::int32_t squareSize) {
  std::string name = stem;
  name.append("-p").append(std::to_string(page));
  name.append("-r").append(std::to_string(row));
  name.append("-c").append(std::to_string(cell));
  if (squareSize > 0) {
    name.append("-").append(std::to_string(squareSize));
    name.append("x").append(std::to_string(squareSize));
  }
  return name.append(".png");
}

std::string PageCells(const imagekit::Image& cleaned, const RemovalReport& report,
                      const std::string& input, const std::string& stem, std::size_t page,
                      const CellOutputOptions& options, std::vector<std::string>& lines) {
  for (std::size_t r = 0; r < report.rows.size(); ++r) {
    for (const CellInfo& engineCell : report.rows[r].cells) {
      // The engine's cell is turned into page coordinates with the page height before cropping.
      // The crop, the ink count and the JSON box therefore all rest on the same rectangle.
      const CellInfo cell = CellOnPage(engineCell, cleaned.height);
      const imagekit::Image crop = CropCell(cleaned, cell);
      const std::int64_t ink = CountMonoInk(crop);
      // CellsToJson is reused on a one-cell list to get field, corners, box and inferred. Its
      // "index" is dropped because "cell" carries the same value.
      nlohmann::json line = CellsToJson({cell}).front();
      line.erase("index");
      line["input"] = input;
      line["page"] = page;
      line["row"] = r;
      line["cell"] = cell.index;
      line["ink"] = ink;
      line["empty"] = IsEmptyCell(ink, crop);
      if (!options.dir.empty()) {
        const std::string name = CellFileName(stem, page, r, cell.index);
        // Returns at the first failed write. Lines already appended for earlier cells stay in
        // `lines`, and this cell's line is not appended.
        if (std::string error = WritePng(options.dir, name, crop); !error.empty()) return error;
        line["file"] = name;
        if (options.squareSize > 0) {
          const std::string squareName =
              CellFileName(stem, page, r, cell.index, options.squareSize);
          const std::string error =
              WritePng(options.dir, squareName, SquareCell(crop, options.squareSize));
          if (!error.empty()) return error;
          line["square"] = squareName;
        }
      }
      // Dumps on one line (indent -1). The replace handler substitutes invalid UTF-8 in strings
      // such as the input name instead of throwing.
      lines.push_back(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
  }
  return {};
}

}  // namespace ostrel::cli
