// SPDX-License-Identifier: Apache-2.0
// Reading PDF pages: the scan image of a page when it has one, else the page
// rendered.
#include <cmath>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "codecs/pdf/pdf_codec.h"
#include "codecs/pdf/pdf_image.h"
#include "codecs/pdf/pdf_page_scan.h"
#include "codecs/pdf/pdf_qpdf.h"
#include "codecs/pdf/pdf_render.h"

namespace imagekit::detail {
namespace {

PagesResult Failed(std::string error) {
  PagesResult result;
  result.error = std::move(error);
  return result;
}

// Dots per inch of `pixels` laid along the page vector (dx, dy) in points.
std::int32_t DpiAlong(std::int32_t pixels, double dx, double dy) {
  const double points = std::hypot(dx, dy);
  if (!(points > 0)) return 0;
  const double dpi = pixels * 72.0 / points;
  return dpi >= 1 && dpi < 1e6 ? static_cast<std::int32_t>(std::lround(dpi)) : 0;
}

// The scan image of a page at its own resolution; an invalid image with
// `reason` when the page is to be rendered; `error` when the file is refused.
Image ReadScanPage(QPDFPageObjectHelper& page, PdfSource::Page& info, std::string& error) {
  const std::optional<ScanImage> scan = FindScanImage(page, error);
  if (!error.empty()) return {};
  if (!scan) {
    info.renderReason = "the page holds no single scan image";
    return {};
  }
  const PdfImageRead read = DecodePdfImage(scan->image, page.getAttribute("/Resources", false));
  if (!read.error.empty()) {
    error = read.error;
    return {};
  }
  if (!read.image.valid()) {
    info.renderReason = "the page's image is " + read.unsupported;
    return {};
  }
  Image image = read.image;
  const QPDFObjectHandle::Matrix m = scan->placement.getAsMatrix();
  image.dpiX = DpiAlong(image.width, m.a, m.b);
  image.dpiY = DpiAlong(image.height, m.c, m.d);
  info.kind = PdfPageKind::kScanImage;
  info.imageObject = scan->image.getObjectID();
  info.imageGeneration = scan->image.getGeneration();
  info.renderReason.clear();
  return image;
}

}  // namespace

bool HavePdfCodec() {
  return true;
}

PagesResult DecodePdf(const std::uint8_t* data, std::size_t size, bool allPages,
                      std::int64_t pagesByteBudget, int dpi) {
  auto source = std::make_shared<PdfSource>();
  source->bytes.assign(data, data + size);
  source->renderDpi = dpi;
  std::string error;
  const std::unique_ptr<QPDF> pdf = OpenPdf(source->bytes.data(), source->bytes.size(), error);
  if (!pdf) return Failed(error);
  PagesResult result;
  result.format = Format::kPdf;
  try {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*pdf).getAllPages();
    if (pages.empty()) return Failed("the PDF has no pages");
    if (allPages && pages.size() > static_cast<std::size_t>(kMaxPages)) {
      return Failed("the file has more than " + std::to_string(kMaxPages) +
                    " pages, the limit for one file");
    }
    std::unique_ptr<PdfRenderer> renderer;
    std::int64_t pagesBytes = 0;
    for (std::size_t i = 0; i < pages.size() && (allPages || i == 0); ++i) {
      const std::string where = "page " + std::to_string(i + 1) + ": ";
      PdfSource::Page info;
      Image image = ReadScanPage(pages[i], info, error);
      if (!error.empty()) return Failed(where + error);
      // What writing the page back reads of it is read now, so that damage
      // found there (a /Parent that is no page tree node) refuses the file
      // whatever it is written as.
      VisibleBox(pages[i]);
      pages[i].getAttribute("/Rotate", false);
      if (std::string damage = DamageOf(*pdf); !damage.empty()) return Failed(where + damage);
      if (!image.valid()) {
        if (!renderer) renderer = std::make_unique<PdfRenderer>(source->bytes.data(), size);
        image = renderer->Render(static_cast<int>(i), dpi, error);
        if (!image.valid()) return Failed(where + error);
      }
      pagesBytes += static_cast<std::int64_t>(image.pixels.size());
      if (pagesBytes > pagesByteBudget) {
        return Failed("the pages up to page " + std::to_string(i + 1) + " hold more than " +
                      std::to_string(pagesByteBudget) + " bytes of pixels, the limit for one file");
      }
      result.pages.push_back(std::move(image));
      source->pages.push_back(std::move(info));
    }
  } catch (const std::exception& failure) {
    return Failed(std::string("the PDF is damaged: ") + failure.what());
  }
  result.pdf = std::move(source);
  return result;
}

}  // namespace imagekit::detail
