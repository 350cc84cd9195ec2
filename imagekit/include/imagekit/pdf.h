/* SPDX-License-Identifier: Apache-2.0 */
// PDF files in and out of the image layer.
//
// Reading: a page whose content paints one image covering most of the page
// (a scan: CCITT G4, JBIG2, JPEG or Flate and the like) gives that image at
// its own resolution, so the pixels are the scan's. Any other page is
// rendered at a chosen resolution and given as an 8-bit grey image.
// Encrypted and damaged files are refused with an error text.
//
// Writing: the cleaned images go back into the file they came from. A scan
// page gets its image replaced by the cleaned one (CCITT G4) and keeps
// everything else: page size, other content, the text layer, annotations,
// metadata. A rendered page becomes an image-only page of the same size.
// Without a source file, each image becomes a page of a new PDF.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace imagekit {

// The resolution, in dots per inch, at which pages without a scan image are
// rendered unless another is asked for.
inline constexpr int kDefaultPdfDpi = 300;

// How a page of a PDF became an image.
enum class PdfPageKind {
  kScanImage,  // the page's one embedded image, at its own resolution
  kRendered,   // the whole page, rendered
};

// A PDF as it was read: its bytes and, per page, where the page's image came
// from. Immutable once made; shared by the pages of one load.
struct PdfSource {
  struct Page {
    PdfPageKind kind = PdfPageKind::kRendered;
    // The scan image's object (kScanImage).
    int imageObject = 0;
    int imageGeneration = 0;
    // Why a page was rendered: no single scan image, or an image of a kind
    // not read here.
    std::string renderReason;
  };
  std::vector<std::uint8_t> bytes;
  std::vector<Page> pages;  // the pages read, first page first
  int renderDpi = kDefaultPdfDpi;
};

}  // namespace imagekit
