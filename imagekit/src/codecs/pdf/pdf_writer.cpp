// SPDX-License-Identifier: Apache-2.0
// Writing cleaned pages into PDF: scan images replaced in place, other pages
// made image-only, everything else kept.
#include <cmath>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include "codecs/ccitt/g4_codec.h"
#include "codecs/pdf/pdf_codec.h"
#include "codecs/pdf/pdf_page_scan.h"
#include "codecs/pdf/pdf_qpdf.h"

namespace imagekit::detail {
namespace {

// The name under which an image-only page's content refers to its image.
constexpr const char* kPageImageName = "/OstrelPage";

EncodeResult Failure(std::string text) {
  EncodeResult result;
  result.error = std::move(text);
  return result;
}

int Luminance(const Rgb& c) {
  return c.red + c.green + c.blue;
}

// The page as one G4 strip, black runs for the darker palette entry.
std::string G4Of(const Image& page) {
  const std::uint8_t whiteBit = Luminance(page.palette[0]) >= Luminance(page.palette[1]) ? 0 : 1;
  const std::vector<std::uint8_t> strip = EncodeG4Strip(
      page.pixels.data(), static_cast<std::size_t>(page.stride), page.width, page.height, whiteBit);
  return std::string(strip.begin(), strip.end());
}

QPDFObjectHandle G4Parameters(const Image& page) {
  QPDFObjectHandle parameters = QPDFObjectHandle::newDictionary();
  parameters.replaceKey("/K", QPDFObjectHandle::newInteger(-1));
  parameters.replaceKey("/Columns", QPDFObjectHandle::newInteger(page.width));
  parameters.replaceKey("/Rows", QPDFObjectHandle::newInteger(page.height));
  parameters.replaceKey("/BlackIs1", QPDFObjectHandle::newBool(false));
  return parameters;
}

// Gives `image` (an image XObject) the cleaned page's pixels as G4, black
// runs painting black (or, in an image mask, painting the fill colour).
void ReplaceImage(QPDFObjectHandle image, const Image& page) {
  image.replaceStreamData(G4Of(page), QPDFObjectHandle::newName("/CCITTFaxDecode"),
                          G4Parameters(page));
  QPDFObjectHandle dict = image.getDict();
  dict.replaceKey("/Width", QPDFObjectHandle::newInteger(page.width));
  dict.replaceKey("/Height", QPDFObjectHandle::newInteger(page.height));
  dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(1));
  QPDFObjectHandle mask = dict.getKey("/ImageMask");
  if (!(mask.isBool() && mask.getBoolValue())) {
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
  }
  dict.removeKey("/Decode");
  if (dict.getKey("/Mask").isArray()) dict.removeKey("/Mask");  // colour key of the old samples
}

QPDFObjectHandle NewImage(QPDF& pdf, const Image& page) {
  QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
  QPDFObjectHandle dict = image.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  ReplaceImage(image, page);
  return image;
}

QPDFObjectHandle Box(double width, double height) {
  return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height));
}

// Makes `page` show the image alone over a box of `width` x `height`
// points: new content and resources, no rotation, no annotations.
void MakeImageOnly(QPDF& pdf, QPDFObjectHandle page, const Image& image, double width,
                   double height) {
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  xobjects.replaceKey(kPageImageName, NewImage(pdf, image));
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/XObject", xobjects);
  const std::string content = "q " + QUtil::double_to_string(width) + " 0 0 " +
                              QUtil::double_to_string(height) + " 0 0 cm " + kPageImageName +
                              " Do Q\n";
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
  page.replaceKey("/Resources", resources);
  page.replaceKey("/MediaBox", Box(width, height));
  page.replaceKey("/CropBox", Box(width, height));
  page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(0));
  for (const char* key : {"/BleedBox", "/TrimBox", "/ArtBox", "/Annots", "/Group", "/Thumb"}) {
    page.removeKey(key);
  }
}

// A rendered page: its image was the displayed page, rotation applied.
void ReplaceRenderedPage(QPDF& pdf, QPDFPageObjectHelper& page, const Image& image) {
  const QPDFObjectHandle::Rectangle box = VisibleBox(page);
  double width = box.urx - box.llx, height = box.ury - box.lly;
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  const long long turn = rotate.isInteger() ? ((rotate.getIntValue() % 360) + 360) % 360 : 0;
  if (turn == 90 || turn == 270) std::swap(width, height);
  MakeImageOnly(pdf, page.getObjectHandle(), image, width, height);
}

// The size of an image in points at its resolution (the default resolution
// when it has none).
double PointsOf(std::int32_t pixels, std::int32_t dpi) {
  return pixels * 72.0 / (dpi > 0 ? dpi : kDefaultPdfDpi);
}

std::string Written(QPDF& pdf, EncodeResult& result) {
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  // Streams are copied as they are: nothing else is decoded or recompressed.
  writer.setDecodeLevel(qpdf_dl_none);
  writer.setCompressStreams(false);
  writer.setDeterministicID(true);
  writer.write();
  const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  result.bytes.assign(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
  return DamageOf(pdf);
}

}  // namespace

EncodeResult EncodePdf(const std::vector<Image>& pages, const PdfSource* source) {
  if (pages.empty()) return Failure("no image to write");
  for (const Image& page : pages) {
    if (!page.valid() || page.bitsPerPixel != 1 || page.palette.size() != 2) {
      return Failure("PDF pages are written as 1-bit images");
    }
  }
  EncodeResult result;
  try {
    std::unique_ptr<QPDF> pdf;
    if (source) {
      if (source->pages.size() != pages.size()) {
        return Failure("the PDF was read with " + std::to_string(source->pages.size()) +
                       " pages, not " + std::to_string(pages.size()));
      }
      pdf = OpenPdf(source->bytes.data(), source->bytes.size(), result.error);
      if (!pdf) return result;
      std::vector<QPDFPageObjectHelper> targets = QPDFPageDocumentHelper(*pdf).getAllPages();
      if (targets.size() < pages.size()) return Failure("the PDF has fewer pages than were read");
      for (std::size_t i = 0; i < pages.size(); ++i) {
        const PdfSource::Page& info = source->pages[i];
        if (info.kind == PdfPageKind::kRendered) {
          ReplaceRenderedPage(*pdf, targets[i], pages[i]);
          continue;
        }
        QPDFObjectHandle image = pdf->getObjectByID(info.imageObject, info.imageGeneration);
        if (!image.isStream()) return Failure("the scan image of a page is missing");
        ReplaceImage(image, pages[i]);
      }
    } else {
      pdf = std::make_unique<QPDF>();
      pdf->emptyPDF();
      QPDFPageDocumentHelper document(*pdf);
      for (const Image& page : pages) {
        QPDFObjectHandle dict = pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        MakeImageOnly(*pdf, dict, page, PointsOf(page.width, page.dpiX),
                      PointsOf(page.height, page.dpiY));
        document.addPage(QPDFPageObjectHelper(dict), false);
      }
    }
    if (std::string damage = Written(*pdf, result); !damage.empty()) return Failure(damage);
  } catch (const std::exception& failure) {
    return Failure(std::string("cannot write the PDF: ") + failure.what());
  }
  return result;
}

}  // namespace imagekit::detail
