// SPDX-License-Identifier: Apache-2.0
// The PDF codec of a build without qpdf and Poppler: PDF files are refused
// with an error text.
#include "codecs/pdf/pdf_codec.h"

namespace imagekit::detail {

namespace {
constexpr const char* kMissing =
    "this build of ostrel reads and writes no PDF (built without qpdf and Poppler)";
}

bool HavePdfCodec() {
  return false;
}

PagesResult DecodePdf(const std::uint8_t*, std::size_t, bool, std::int64_t, int) {
  PagesResult result;
  result.error = kMissing;
  return result;
}

EncodeResult EncodePdf(const std::vector<Image>&, const PdfSource*) {
  EncodeResult result;
  result.error = kMissing;
  return result;
}

}  // namespace imagekit::detail
