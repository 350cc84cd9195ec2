// SPDX-License-Identifier: Apache-2.0
#include "codecs/pdf/pdf_render.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace imagekit::detail {
namespace {

// A single mutex, created on first use, serializes every poppler call in the process across all
// renderers.
std::mutex& PopplerLock() {
  static std::mutex lock;
  return lock;
}

// Poppler prints its complaints to standard error unless given a handler;
// the layer prints nothing.
void IgnoreMessage(const std::string&, void*) {}

}  // namespace

struct PdfRenderer::Document {
  std::unique_ptr<poppler::document> pdf;
};

PdfRenderer::PdfRenderer(const std::uint8_t* data, std::size_t size)
    : document_(std::make_unique<Document>()) {
  // Setting the message handler is global to poppler, so it is done under the lock.
  const std::lock_guard<std::mutex> lock(PopplerLock());
  poppler::set_debug_error_function(IgnoreMessage, nullptr);
  // load_from_raw_data takes an int size, so larger inputs are refused before the cast.
  if (size > static_cast<std::size_t>(INT32_MAX)) {
    openError_ = "the PDF is too large to render";
    return;
  }
  document_->pdf.reset(poppler::document::load_from_raw_data(reinterpret_cast<const char*>(data),
                                                             static_cast<int>(size)));
  // A locked document is treated as unopenable. The reason is kept and reported by every Render.
  if (!document_->pdf || document_->pdf->is_locked()) {
    document_->pdf.reset();
    openError_ = "cannot open the PDF for rendering";
  }
}

PdfRenderer::~PdfRenderer() {
  const std::lock_guard<std::mutex> lock(PopplerLock());
  // The poppler document is freed under the same lock as all other poppler calls.
  document_.reset();
}

Image PdfRenderer::Render(int index, int dpi, std::string& error) {
  const std::lock_guard<std::mutex> lock(PopplerLock());
  if (!document_->pdf) {
    error = openError_;
    return {};
  }
  std::unique_ptr<poppler::page> page(document_->pdf->create_page(index));
  if (!page) {
    error = "cannot read page " + std::to_string(index + 1) + " for rendering";
    return {};
  }
  const poppler::rectf box = page->page_rect(poppler::crop_box);
  double widthPoints = std::abs(box.width()), heightPoints = std::abs(box.height());
  const poppler::page::orientation_enum orientation = page->orientation();
  // Pages turned by 90 or 270 degrees render with width and height swapped.
  if (orientation == poppler::page::landscape || orientation == poppler::page::seascape) {
    std::swap(widthPoints, heightPoints);
  }
  // A 612 x 792 point page at 300 dpi gives 2550 x 3300, or 8,415,000 pixels, which is checked
  // before any rendering.
  const double width = std::ceil(widthPoints * dpi / 72.0);
  const double height = std::ceil(heightPoints * dpi / 72.0);
  // The negated test also refuses NaN.
  if (!(width * height <= static_cast<double>(kMaxPixels))) {
    error = "page " + std::to_string(index + 1) + " would be " + std::to_string(int64_t(width)) +
            " x " + std::to_string(int64_t(height)) + " pixels at " + std::to_string(dpi) +
            " dpi, larger than the limit of " + std::to_string(kMaxPixels) + " pixels";
    return {};
  }
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing |
                            poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_gray8);
  const poppler::image rendered = renderer.render_page(page.get(), dpi, dpi);
  // The format is checked because the renderer may return a format other than the one requested.
  if (!rendered.is_valid() || rendered.format() != poppler::image::format_gray8 ||
      rendered.width() <= 0 || rendered.height() <= 0) {
    error = "cannot render page " + std::to_string(index + 1);
    return {};
  }
  Image image;
  image.width = rendered.width();
  image.height = rendered.height();
  image.bitsPerPixel = 8;
  image.stride = Image::StrideFor(image.width, 8);
  image.dpiX = image.dpiY = dpi;
  // The palette is an identity grey ramp: index i is grey level i.
  image.palette.resize(256);
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<std::uint8_t>(i);
    image.palette[i] = {level, level, level};
  }
  image.pixels.assign(static_cast<std::size_t>(image.stride) * image.height, 0);
  const char* rows = rendered.const_data();
  // Rows are copied one by one because poppler's `bytes_per_row` can differ from the image's
  // stride; only `width` bytes of each row are taken.
  for (std::int32_t y = 0; y < image.height; ++y) {
    std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * image.stride,
                rows + static_cast<std::size_t>(y) * rendered.bytes_per_row(),
                static_cast<std::size_t>(image.width));
  }
  return image;
}

}  // namespace imagekit::detail
