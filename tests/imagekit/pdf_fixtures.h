/* SPDX-License-Identifier: Apache-2.0 */
// Small PDF files made with qpdf for the tests of the PDF codec and the tool:
// scan pages in each coding, pages with a text layer, vector-only pages,
// encrypted files, files with annotations, outlines, XMP and form fields.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imagekit/imagekit.h"

namespace imagekit::testing {

// How a page's image is stored.
enum class PdfCoding {
  kG4,          // CCITT G4, DeviceGray
  kG4Mask,      // CCITT G4 image mask (painted in the fill colour)
  kG4BlackIs1,  // CCITT G4 with /BlackIs1 true and decode array [1 0]
  kFlateGrey,   // 8-bit grey samples, Flate
  kFlateBits,   // 1-bit DeviceGray samples, Flate
  kFlateRgb,    // 24-bit RGB samples, Flate
  kJpeg,        // JPEG (grey)
  kJbig2,       // JBIG2, one immediate generic region coded with MMR
  kG3,          // CCITT G3, one-dimensional, end-of-line codes (libtiff's coder)
  kG3TwoD,      // CCITT G3, two-dimensional, end-of-line codes
};

struct PdfPageSpec {
  Image image;  // painted over the whole page; none for a vector-only page
  PdfCoding coding = PdfCoding::kG4;
  int dpi = 300;  // sets the page size from the image's
  // An invisible text layer ("3 Tr") with this text, painted after the image.
  std::string text;
  // A vector-only page (no image): a row of boxes drawn with lines, on an
  // A6-sized page, and `text` as visible text.
  bool vector = false;
  int rotate = 0;  // /Rotate of the page
  // A vector page's size in points (A6 when 0); an image's claimed size
  // in its dictionary, when not 0 (its data stays that of `image`).
  double pageWidth = 0, pageHeight = 0;
  int claimedSide = 0;
};

struct PdfFileSpec {
  std::vector<PdfPageSpec> pages;
  std::string title;         // /Title of the document information
  std::string userPassword;  // encrypted (AES-256) when either password is set
  std::string ownerPassword;
  // On the first page a note annotation and a text field (its widget, listed
  // in the catalogue's /AcroForm); an outline with an entry for each page;
  // XMP metadata in the catalogue.
  bool extras = false;
};

std::vector<std::uint8_t> MakePdf(const PdfFileSpec& spec);
std::vector<std::uint8_t> MakePdf(const std::vector<PdfPageSpec>& pages);

// A scan page of `image` stored as `coding`, at `dpi`.
PdfPageSpec ScanSpec(const Image& image, PdfCoding coding, int dpi = 300);
// A vector-only page with `text`.
PdfPageSpec VectorSpec(const std::string& text = "");

// Facts about a PDF read back with qpdf, for checking what was kept.
struct PdfFacts {
  bool opened = false;
  std::string title;
  std::vector<std::vector<double>> mediaBoxes;  // per page
  std::vector<std::string> contents;            // per page, decoded and joined
  std::vector<std::string> imageFilters;        // per page: the filter of its first image
  std::vector<int> rotate;
  // Every catalogue entry but the page tree (/Outlines, /AcroForm, /Metadata,
  // ...) and each page's "/Annots" (as "page N /Annots"), serialized whole:
  // objects they refer to are written out where first met and named "@k"
  // after that, pages are named "@page N", streams give their raw data. Two
  // files whose entries serialize alike keep those objects byte for byte,
  // whatever numbers a writer gave them.
  std::map<std::string, std::string> kept;
};
PdfFacts ReadPdfFacts(const std::vector<std::uint8_t>& bytes);

}  // namespace imagekit::testing
