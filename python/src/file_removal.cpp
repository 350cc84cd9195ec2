// SPDX-License-Identifier: Apache-2.0
// File-to-file removal over the image layer; see file_removal.h.
#include "file_removal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>

#include "imagekit/imagekit.h"
#include "ostrel/gmem.h"
#include "ostrel/ostrel.hpp"

namespace ostrel::python {
namespace {

// Maps the extension returned by imagekit::ExtensionOf to a writer format. The comparisons are
// exact, so only the spellings listed here match. Anything else gives nullopt, which
// IsWritableExtension and RemoveBoxesFromFile both treat as a refusal.
std::optional<imagekit::OutputFormat> OutputFormatOf(const std::string& path) {
  const std::string extension = imagekit::ExtensionOf(path);
  if (extension == "tif" || extension == "tiff") return imagekit::OutputFormat::kTiffG4;
  if (extension == "png") return imagekit::OutputFormat::kPng;
  if (extension == "pbm" || extension == "pnm") return imagekit::OutputFormat::kPnm;
  if (extension == "bmp") return imagekit::OutputFormat::kBmp;
  if (extension == "pdf") return imagekit::OutputFormat::kPdf;
  return std::nullopt;
}

// Lets a unique_ptr own a gmem block, so gmem_free runs on whichever path RemoveBoxesFromFile
// leaves by, early error returns included.
struct BlockDeleter {
  void operator()(GMEM_HANDLE block) const { gmem_free(block); }
};
using OwnedBlock = std::unique_ptr<std::remove_pointer_t<GMEM_HANDLE>, BlockDeleter>;

// The cleaned page as a 1-bit image, palette white then black, top row first.
imagekit::Image ToKitImage(const MonoImage& result, const imagekit::Image& source) {
  imagekit::Image out;
  out.width = result.width;
  out.height = result.height;
  out.bitsPerPixel = 1;
  out.stride = imagekit::Image::StrideFor(result.width, 1);
  // Index 0 is white and index 1 is black, so a set bit in the packed result shows as black.
  out.palette = {{255, 255, 255}, {0, 0, 0}};
  // Resolution and page fields come from the source page, so the saved page keeps them.
  out.dpiX = source.dpiX;
  out.dpiY = source.dpiY;
  out.info = source.info;
  out.pixels.resize(static_cast<std::size_t>(out.stride) * static_cast<std::size_t>(out.height));
  // The packed result holds the bottom row first, so output row y takes result row height-1-y. For
  // example, a 3-row page copies result rows 2, 1, 0 into output rows 0, 1, 2.
  for (std::int32_t y = 0; y < result.height; ++y) {
    const std::uint8_t* from =
        result.bits.data() + static_cast<std::size_t>(result.height - 1 - y) * result.stride;
    std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * out.stride, from,
                static_cast<std::size_t>(out.stride));
  }
  return out;
}

}  // namespace

// Uses the same table as RemoveBoxesFromFile, so a caller can refuse an output name before any
// input is read.
bool IsWritableExtension(const std::string& output) {
  return OutputFormatOf(output).has_value();
}

FileRemoval RemoveBoxesFromFile(const std::string& input, const std::string& output,
                                const std::string& written, bool acceptPartial, RemovalMode mode,
                                imagekit::Binarization binarize) {
  FileRemoval removal;
  // The format is settled first, so an unusable output name fails with outputFailed set and the
  // input is never opened.
  const std::optional<imagekit::OutputFormat> format = OutputFormatOf(output);
  if (!format) {
    removal.error =
        "cannot tell the output format from the extension (use .tif, .tiff, .png, .pbm, .pnm, "
        ".bmp or .pdf)";
    removal.outputFailed = true;
    return removal;
  }
  imagekit::LoadOptions loadOptions;
  loadOptions.acceptPartialPages = acceptPartial;
  imagekit::PagesResult loaded =
      imagekit::LoadPages(input, imagekit::Format::kUnknown, loadOptions);
  // A load failure leaves outputFailed false, so the caller reports it as the input's error.
  if (!loaded.ok()) {
    removal.error = loaded.error;
    return removal;
  }
  const std::size_t pageCount = loaded.pages.size();
  // Only the TIFF and PDF writers take several pages. For example, a 3-page input with a .png
  // output stops here with "has 3 pages ..." before any removal runs.
  if (pageCount > 1 && *format != imagekit::OutputFormat::kTiffG4 &&
      *format != imagekit::OutputFormat::kPdf) {
    removal.error = "has " + std::to_string(pageCount) +
                    " pages; only a TIFF or PDF output (.tif, .tiff, .pdf) holds several";
    return removal;
  }
  std::vector<imagekit::Image> cleaned;
  for (std::size_t i = 0; i < pageCount; ++i) {
    // Error messages carry a 1-based page prefix only when the file has several pages.
    const std::string where = pageCount > 1 ? "page " + std::to_string(i + 1) + ": " : "";
    imagekit::Image& source = loaded.pages[i];
    // The fields are copied before source may be moved from; they are put back on the cleaned page
    // below.
    const imagekit::PageInfo fields = source.info;
    imagekit::Image mono;
    // A 1-bit page is moved as it is; any other depth goes through Binarize with the chosen
    // method.
    if (source.bitsPerPixel == 1) {
      mono = std::move(source);
    } else {
      imagekit::LoadResult reduced = imagekit::Binarize(source, binarize);
      if (!reduced.ok()) {
        removal.error = where + "cannot reduce the page to 1 bit: " + reduced.error;
        return removal;
      }
      mono = std::move(reduced.image);
    }
    // Empties the loaded page, so loaded.pages does not keep its pixels for the rest of the loop.
    source = imagekit::Image{};
    // The page is packed bottom row first, as the command-line tool does; OwnedBlock frees the
    // block.
    OwnedBlock dib(imagekit::CopyToDib(mono));
    if (!dib) {
      removal.error = where + "no memory for the packed image";
      return removal;
    }
    const MonoImage page = MonoImageFromPackedDib(dib.get()).image;
    // The block is released as soon as page has been built from it, not at the end of the
    // iteration.
    dib.reset();
    // Empty bits mark a packed image that MonoImageFromPackedDib could not read.
    if (page.bits.empty()) {
      removal.error = where + "the image layer gave an unreadable packed image";
      return removal;
    }
    RemovalOptions options;
    options.reportEvidenceMaps = false;
    options.mode = mode;
    const RemovalOutcome outcome = RemoveBoxes(page, options);
    // kNoMemory gets its own message; every other status that is not kOk is reported as a page
    // that is too large.
    if (outcome.status != Status::kOk) {
      removal.error = where + (outcome.status == Status::kNoMemory ? "no memory for the removal"
                                                                   : "the page is too large");
      return removal;
    }
    cleaned.push_back(ToKitImage(outcome.image, mono));
    // Replaces the info that ToKitImage took from mono, so the saved page keeps the loaded page's
    // fields even after binarization.
    cleaned.back().info = fields;
    // Rows are turned back to top-down page rows. pageOfRow grows in step with rows, so index j of
    // both describes one row, with pages counted from 1.
    for (PageRow& row : RowsOnPage(outcome.report, page.height)) {
      removal.rows.push_back(std::move(row));
      removal.pageOfRow.push_back(static_cast<std::int32_t>(i + 1));
    }
  }
  // A PDF gets its cleaned pages written back into it (see imagekit/pdf.h).
  const std::string saveError = imagekit::SavePages(cleaned, written, *format, loaded.pdf.get());
  // A failed save clears every row gathered so far and marks the error as the output's.
  if (!saveError.empty()) {
    removal.error = saveError;
    removal.outputFailed = true;
    removal.rows.clear();
    removal.pageOfRow.clear();
  }
  return removal;
}

}  // namespace ostrel::python
