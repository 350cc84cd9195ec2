/* SPDX-License-Identifier: Apache-2.0 */
// Finding the scan image of a PDF page: the one image that the page's content
// paints over most of the page.
#pragma once

#include <optional>
#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>

namespace imagekit::detail {

struct ScanImage {
  QPDFObjectHandle image;  // the image XObject
  QPDFMatrix placement;    // maps the unit square onto the page (the CTM at Do)
};

// The image XObject when the page's content paints exactly one image, once,
// directly (not through a form XObject or as an inline image), over at
// least half of the page's visible area. Other content (text, such as an
// invisible text layer, or vector drawing) may be present. Nothing
// otherwise; `damage` is set when a content stream does not decode.
std::optional<ScanImage> FindScanImage(QPDFPageObjectHelper& page, std::string& damage);

// The page's visible area in default user space: the crop box within the
// media box.
QPDFObjectHandle::Rectangle VisibleBox(QPDFPageObjectHelper& page);

}  // namespace imagekit::detail
