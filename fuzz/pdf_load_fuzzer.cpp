// SPDX-License-Identifier: Apache-2.0
// Feeds arbitrary bytes to the image layer's PDF reader, then writes the
// pages read back into the file they came from and reads that again.
//
// Checks: a failed load says why; every page is consistent (depth, stride,
// buffer and palette sizes, size limit) and has a source entry; the cleaned
// form of the pages (1 bit) is written back without error, and the written
// file reads back with the same number of pages and its scan pages with their
// ink where the cleaned page has it (a written page is black and white: the
// darker colour of a two-colour page becomes black).
// Pages without a scan image are rendered at the lowest resolution the tool
// allows, to keep the executions fast.
#include <cstdint>

#include "fuzz_checks.h"
#include "image_checks.h"
#include "imagekit/imagekit.h"

namespace {

using ostrel::fuzz::CheckConsistent;
using ostrel::fuzz::Require;
using ostrel::fuzz::SameInk;

// Pages without a scan image are rendered small, to keep executions fast.
imagekit::LoadOptions RenderSmall() {
  imagekit::LoadOptions options;
  options.pdfDpi = 20;
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const imagekit::PagesResult loaded =
      imagekit::LoadPagesFromMemory(data, size, imagekit::Format::kPdf, RenderSmall());
  if (!loaded.ok()) {
    Require(!loaded.error.empty(), "a failed load says why");
    return 0;
  }
  if (loaded.format != imagekit::Format::kPdf) return 0;  // another format, detected
  Require(loaded.pdf != nullptr, "a PDF load keeps its source");
  Require(loaded.pdf->pages.size() == loaded.pages.size(), "a source entry per page");
  std::vector<imagekit::Image> cleaned;
  for (const imagekit::Image& page : loaded.pages) {
    CheckConsistent(page);
    cleaned.push_back(imagekit::ReduceTo1Bit(page));
  }
  const imagekit::EncodeResult written =
      imagekit::Encode(cleaned, imagekit::OutputFormat::kPdf, loaded.pdf.get());
  Require(written.error.empty(), "pages read from a PDF are written back into it");
  const imagekit::PagesResult again = imagekit::LoadPagesFromMemory(
      written.bytes.data(), written.bytes.size(), imagekit::Format::kPdf, RenderSmall());
  Require(again.ok(), "the written PDF reads back");
  Require(again.pages.size() == cleaned.size(), "with every page");
  for (std::size_t i = 0; i < cleaned.size(); ++i) {
    if (loaded.pdf->pages[i].kind == imagekit::PdfPageKind::kScanImage) {
      Require(again.pages[i].bitsPerPixel == 1 && SameInk(again.pages[i], cleaned[i]),
              "a scan page keeps the written ink");
    }
  }
  return 0;
}
