// SPDX-License-Identifier: Apache-2.0
#include "codecs/pdf/pdf_page_scan.h"

#include <algorithm>
#include <cmath>
#include <qpdf/QPDFMatrix.hh>
#include <vector>

#include "codecs/pdf/pdf_qpdf.h"

namespace imagekit::detail {
namespace {

// Content streams larger than this are not parsed (a scan page's content
// is a few lines).
constexpr std::size_t kMaxContentBytes = std::size_t{16} << 20;

// The share of the visible page that the image must cover.
constexpr double kMinCoverage = 0.5;

// Puts the lower-left corner below and left of the upper-right one, because a PDF box may list its
// corners in either order: [612 792 0 0] becomes {0, 0, 612, 792}. Area and Intersection assume
// boxes in this form.
QPDFObjectHandle::Rectangle Normalized(QPDFObjectHandle::Rectangle box) {
  return {std::min(box.llx, box.urx), std::min(box.lly, box.ury), std::max(box.llx, box.urx),
          std::max(box.lly, box.ury)};
}

// Each side is clamped at zero. Disjoint boxes give an inverted intersection, and without the
// clamp two negative sides would multiply into a positive area.
double Area(const QPDFObjectHandle::Rectangle& box) {
  return std::max(0.0, box.urx - box.llx) * std::max(0.0, box.ury - box.lly);
}

// The result is inverted when `a` and `b` do not overlap, and Area then reports 0. Both inputs
// must be normalized.
QPDFObjectHandle::Rectangle Intersection(const QPDFObjectHandle::Rectangle& a,
                                         const QPDFObjectHandle::Rectangle& b) {
  return {std::max(a.llx, b.llx), std::max(a.lly, b.lly), std::min(a.urx, b.urx),
          std::min(a.ury, b.ury)};
}

// Follows the graphics state through the content and notes what is painted.
class ContentWalk final : public QPDFObjectHandle::ParserCallbacks {
 public:
  // `xobjects` may be null or not a dictionary; Paint then counts every Do as something other than
  // a scan image.
  explicit ContentWalk(QPDFObjectHandle xobjects) : xobjects_(std::move(xobjects)) {}

  // Operands pile up until their operator arrives. An inline image counts as another image, so a
  // page that holds one never qualifies.
  void handleObject(QPDFObjectHandle object) override {
    if (object.isInlineImage()) {
      ++otherImages_;
      operands_.clear();
      return;
    }
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    const std::string op = object.getOperatorValue();
    // Only the CTM is saved and restored. A Q with no matching q is ignored and leaves the current
    // matrix as it is.
    if (op == "q") {
      saved_.push_back(ctm_);
    } else if (op == "Q") {
      if (!saved_.empty()) {
        ctm_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "cm") {
      Concat();
    } else if (op == "Do") {
      Paint();
    }
    // Operands are dropped after every operator, handled or not, so a later cm or Do never sees
    // another operator's operands.
    operands_.clear();
  }
  void handleEOF() override {}

  // The image and where it lands, when exactly one image was painted.
  std::optional<ScanImage> OnlyImage() const {
    // No image, two images (the same XObject painted twice included), or anything counted in
    // `otherImages_` all give nothing.
    if (images_.size() != 1 || otherImages_ != 0) return std::nullopt;
    return images_.front();
  }

 private:
  void Concat() {
    // A malformed cm, with the wrong operand count or an operand that is not a number, is skipped
    // and the matrix stays unchanged.
    if (operands_.size() != 6) return;
    double m[6];
    for (int i = 0; i < 6; ++i) {
      if (!operands_[i].getValueAsNumber(m[i])) return;
    }
    ctm_.concat(QPDFMatrix(m[0], m[1], m[2], m[3], m[4], m[5]));
  }

  void Paint() {
    // A Do whose operand cannot be looked up counts as an unknown painting, which refuses the
    // page.
    if (operands_.size() != 1 || !operands_[0].isName() || !xobjects_.isDictionary()) {
      ++otherImages_;
      return;
    }
    QPDFObjectHandle xobject = xobjects_.getKey(operands_[0].getName());
    // A name with no stream behind it paints nothing, so it is not counted.
    if (!xobject.isStream()) return;  // painting nothing
    QPDFObjectHandle subtype = xobject.getDict().getKey("/Subtype");
    if (subtype.isNameAndEquals("/Image")) {
      images_.push_back({xobject, ctm_});
    } else {
      ++otherImages_;  // a form may hold anything
    }
  }

  QPDFObjectHandle xobjects_;
  // Starts as the identity and is combined with each cm.
  QPDFMatrix ctm_;
  std::vector<QPDFMatrix> saved_;
  std::vector<QPDFObjectHandle> operands_;
  std::vector<ScanImage> images_;
  // Forms, inline images and unresolvable Do operands.
  int otherImages_ = 0;
};

// Whether the page's content decodes within the limit; `damage` is set when
// it does not decode at all.
bool ContentWithinLimit(QPDFPageObjectHelper& page, std::string& damage) {
  // Each stream is read with the budget the earlier streams left: if the first decodes to 10 MiB,
  // the second may take 6 MiB. Too large or unsupported content returns false without `damage`, so
  // the page is rendered instead.
  std::size_t total = 0;
  std::vector<std::uint8_t> data;
  for (QPDFObjectHandle stream : page.getPageContents()) {
    const StreamRead read = ReadStream(stream, qpdf_dl_specialized, kMaxContentBytes - total, data);
    if (read == StreamRead::kFailed)
      damage = "the PDF is damaged: a page's content does not decode";
    if (read != StreamRead::kOk) return false;
    total += data.size();
  }
  return true;
}

}  // namespace

QPDFObjectHandle::Rectangle VisibleBox(QPDFPageObjectHelper& page) {
  const QPDFObjectHandle::Rectangle media = Normalized(page.getMediaBox().getArrayAsRectangle());
  QPDFObjectHandle crop = page.getCropBox();
  if (!crop.isRectangle()) return media;
  return Intersection(media, Normalized(crop.getArrayAsRectangle()));
}

std::optional<ScanImage> FindScanImage(QPDFPageObjectHelper& page, std::string& damage) {
  try {
    // This runs before parseContents, which would decode all of the content with no limit.
    if (!ContentWithinLimit(page, damage)) return std::nullopt;
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    ContentWalk walk(resources.isDictionary() ? resources.getKey("/XObject")
                                              : QPDFObjectHandle::newNull());
    page.parseContents(&walk);
    const auto only = walk.OnlyImage();
    if (!only) return std::nullopt;
    const QPDFObjectHandle::Rectangle visible = VisibleBox(page);
    const double pageArea = Area(visible);
    const QPDFObjectHandle::Rectangle covered =
        Normalized(only->placement.transformRectangle({0, 0, 1, 1}));
    // For a 612 x 792 point page (484,704 square points), at least 242,352 of them must be
    // covered. A page with no visible area never qualifies.
    if (pageArea <= 0 || Area(Intersection(covered, visible)) < kMinCoverage * pageArea) {
      return std::nullopt;
    }
    return only;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace imagekit::detail
