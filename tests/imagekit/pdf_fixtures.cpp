// SPDX-License-Identifier: Apache-2.0
#include "pdf_fixtures.h"

#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include "codecs/ccitt/g4_codec.h"

namespace imagekit::testing {
namespace {

using Handle = QPDFObjectHandle;

// Sum of the three channels, 0 to 765.
int Lightness(const Rgb& c) {
  return c.red + c.green + c.blue;
}

// Packed rows (no padding to 4 bytes) of 1-bit pixels, 1 where the image is dark.
std::string DarkBits(const Image& image) {
  // Rows are packed to whole bytes, e.g. 37 pixels take 5 bytes with the last 3 bits unused.
  const std::size_t rowBytes = (static_cast<std::size_t>(image.width) + 7) / 8;
  std::string rows(rowBytes * image.height, '\0');
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // 382 is half of 765 rounded down, so the darker half of the range counts as dark.
      if (Lightness(image.ColorAt(x, y)) <= 382) {
        // Most significant bit first: x = 9 sets mask 0x40 in byte 1 of its row.
        rows[y * rowBytes + x / 8] =
            static_cast<char>(rows[y * rowBytes + x / 8] | (0x80 >> (x % 8)));
      }
    }
  }
  return rows;
}

std::string G4(const Image& image) {
  std::string dark = DarkBits(image);
  // The row stride passed is the same (width + 7) / 8 that DarkBits packs with.
  const std::vector<std::uint8_t> strip =
      detail::EncodeG4Strip(reinterpret_cast<const std::uint8_t*>(dark.data()),
                            (image.width + 7) / 8, image.width, image.height, 0);
  return std::string(strip.begin(), strip.end());
}

// A G3 strip as libtiff codes it: an end-of-line code before every row.
std::string G3(const Image& image, bool twoD) {
  // The process id in the name keeps concurrent test processes from sharing the file, which is
  // removed after reading.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("ostrel_g3_" + std::to_string(::getpid()) + ".tif"))
                               .string();
  const std::string dark = DarkBits(image);
  const std::size_t rowBytes = (static_cast<std::size_t>(image.width) + 7) / 8;
  TIFF* out = TIFFOpen(path.c_str(), "w");
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, image.width);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, image.height);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
  // MINISWHITE makes a 1 bit black, matching the 1-for-dark bits from DarkBits.
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
  // 2-D encoding only when twoD is set; 0 leaves 1-D coding.
  TIFFSetField(out, TIFFTAG_GROUP3OPTIONS, twoD ? GROUP3OPT_2DENCODING : 0);
  // All rows go into one strip, so strip 0 read below holds the whole coded image.
  TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, image.height);
  for (int y = 0; y < image.height; ++y) {
    std::string row = dark.substr(y * rowBytes, rowBytes);
    TIFFWriteScanline(out, row.data(), static_cast<std::uint32_t>(y), 0);
  }
  TIFFClose(out);
  TIFF* in = TIFFOpen(path.c_str(), "r");
  // Reads strip 0 back undecoded: the result is the raw Group 3 code libtiff wrote, without any
  // TIFF structure around it.
  std::string strip(static_cast<std::size_t>(TIFFRawStripSize(in, 0)), '\0');
  TIFFReadRawStrip(in, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
  TIFFClose(in);
  std::remove(path.c_str());
  return strip;
}

// DecodeParms for CCITTFaxDecode; K -1 selects pure two-dimensional Group 4 coding, and BlackIs1
// is added only when true, leaving the PDF default otherwise.
Handle G4Parameters(const Image& image, bool blackIs1) {
  Handle parameters = Handle::newDictionary();
  parameters.replaceKey("/K", Handle::newInteger(-1));
  parameters.replaceKey("/Columns", Handle::newInteger(image.width));
  parameters.replaceKey("/Rows", Handle::newInteger(image.height));
  if (blackIs1) parameters.replaceKey("/BlackIs1", Handle::newBool(true));
  return parameters;
}

// Appends big-endian: 300 becomes the bytes 00 00 01 2C.
void Put32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

// An embedded JBIG2 stream: page information, then one immediate lossless
// generic region coded with MMR (the G4 code, 1 for black).
std::string Jbig2(const Image& image) {
  // Segment header: a 4-byte segment number, a type byte, a referred-to count byte, one
  // page-association byte, then the 4-byte data length.
  auto segment = [](std::uint32_t number, int type, const std::string& data) {
    std::string header;
    Put32(header, number);
    header += static_cast<char>(type);  // page association in one byte
    header += '\0';                     // no referred-to segments
    header += '\1';                     // page 1
    Put32(header, static_cast<std::uint32_t>(data.size()));
    return header + data;
  };
  // Page data: width, height, two zero words, a flag byte and two zero bytes.
  std::string page;
  Put32(page, image.width);
  Put32(page, image.height);
  Put32(page, 0);
  Put32(page, 0);
  page += '\0';  // flags: default pixel 0 (white), OR
  page += std::string(2, '\0');
  // Region data: width, height, placement at 0,0, combination and region flags, then the MMR code,
  // which is the same G4 strip the CCITT cases embed.
  std::string region;
  Put32(region, image.width);
  Put32(region, image.height);
  Put32(region, 0);
  Put32(region, 0);
  region += '\0';  // combination: OR
  region += '\1';  // generic region flags: MMR
  region += G4(image);
  // Segment 0 carries the page data and segment 1 the region, joined in number order.
  return segment(0, 48, page) + segment(1, 39, region);
}

// Every coding starts as a 1-bit DeviceGray image; each case changes only the keys that differ, so
// a key a case does not touch keeps this default.
Handle ImageStream(QPDF& pdf, const Image& image, PdfCoding coding) {
  Handle stream = Handle::newStream(&pdf);
  Handle dict = stream.getDict();
  dict.replaceKey("/Type", Handle::newName("/XObject"));
  dict.replaceKey("/Subtype", Handle::newName("/Image"));
  dict.replaceKey("/Width", Handle::newInteger(image.width));
  dict.replaceKey("/Height", Handle::newInteger(image.height));
  dict.replaceKey("/BitsPerComponent", Handle::newInteger(1));
  dict.replaceKey("/ColorSpace", Handle::newName("/DeviceGray"));
  switch (coding) {
    case PdfCoding::kG4:
      stream.replaceStreamData(G4(image), Handle::newName("/CCITTFaxDecode"),
                               G4Parameters(image, false));
      break;
    case PdfCoding::kG4Mask:
      // An image mask carries no colour space, so the key is dropped and /ImageMask set instead.
      dict.removeKey("/ColorSpace");
      dict.replaceKey("/ImageMask", Handle::newBool(true));
      stream.replaceStreamData(G4(image), Handle::newName("/CCITTFaxDecode"),
                               G4Parameters(image, false));
      break;
    case PdfCoding::kG4BlackIs1:
      // Black runs give 1; the decode array maps 1 to black again.
      dict.replaceKey("/Decode", Handle::parse("[1 0]"));
      stream.replaceStreamData(G4(image), Handle::newName("/CCITTFaxDecode"),
                               G4Parameters(image, true));
      break;
    case PdfCoding::kG3:
    case PdfCoding::kG3TwoD: {
      // G3 reuses the G4 parameters with K 4 for 2-D or 0 for 1-D coding, and EndOfLine because
      // the libtiff strip has an end-of-line code before every row.
      const bool twoD = coding == PdfCoding::kG3TwoD;
      Handle parameters = G4Parameters(image, false);
      parameters.replaceKey("/K", Handle::newInteger(twoD ? 4 : 0));
      parameters.replaceKey("/EndOfLine", Handle::newBool(true));
      stream.replaceStreamData(G3(image, twoD), Handle::newName("/CCITTFaxDecode"), parameters);
      break;
    }
    case PdfCoding::kJbig2:
      // No DecodeParms: the stream is self-contained, without a JBIG2Globals stream.
      stream.replaceStreamData(Jbig2(image), Handle::newName("/JBIG2Decode"), Handle::newNull());
      break;
    case PdfCoding::kFlateBits: {
      // Stored with no filter; the bits are packed as DarkBits packs them.
      std::string dark = DarkBits(image);
      for (char& byte : dark) byte = static_cast<char>(~byte);  // 1 = white in DeviceGray
      stream.replaceStreamData(dark, Handle::newNull(), Handle::newNull());
      break;
    }
    case PdfCoding::kFlateGrey:
    case PdfCoding::kFlateRgb: {
      // 8-bit samples: three per pixel for RGB, otherwise only the red channel stands for the grey
      // value.
      const bool rgb = coding == PdfCoding::kFlateRgb;
      std::string samples;
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          const Rgb c = image.ColorAt(x, y);
          if (rgb) {
            samples += static_cast<char>(c.red);
            samples += static_cast<char>(c.green);
            samples += static_cast<char>(c.blue);
          } else {
            samples += static_cast<char>(c.red);
          }
        }
      }
      // Overrides the 1-bit default; the grey case keeps DeviceGray.
      dict.replaceKey("/BitsPerComponent", Handle::newInteger(8));
      if (rgb) dict.replaceKey("/ColorSpace", Handle::newName("/DeviceRGB"));
      stream.replaceStreamData(samples, Handle::newNull(), Handle::newNull());
      break;
    }
    case PdfCoding::kJpeg: {
      // The JPEG bytes come from the library's own encoder, and the dictionary keeps the
      // DeviceGray colour space set above.
      const EncodeResult jpeg = Encode({image}, OutputFormat::kJpeg);
      dict.replaceKey("/BitsPerComponent", Handle::newInteger(8));
      stream.replaceStreamData(std::string(jpeg.bytes.begin(), jpeg.bytes.end()),
                               Handle::newName("/DCTDecode"), Handle::newNull());
      break;
    }
  }
  return stream;
}

// A standard Type 1 font, so no font program is embedded.
Handle Font() {
  return Handle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
}

// qpdf's number formatting, used for every coordinate written into content streams.
std::string Number(double value) {
  return QUtil::double_to_string(value);
}

Handle MakePage(QPDF& pdf, const PdfPageSpec& spec) {
  Handle page = pdf.makeIndirectObject(Handle::newDictionary());
  page.replaceKey("/Type", Handle::newName("/Page"));
  Handle resources = Handle::newDictionary();
  Handle fonts = Handle::newDictionary();
  fonts.replaceKey("/F1", Font());
  resources.replaceKey("/Font", fonts);
  std::string content;
  // Page size in points; 0 in the spec means the default.
  double width = spec.pageWidth ? spec.pageWidth : 297.5;  // A6 by default
  double height = spec.pageHeight ? spec.pageHeight : 421;
  if (!spec.vector) {
    // A scan page takes its size from the pixels at 72 points per inch, e.g. 300 pixels at 150 dpi
    // give 144 points, replacing pageWidth and pageHeight.
    width = spec.image.width * 72.0 / spec.dpi;
    height = spec.image.height * 72.0 / spec.dpi;
    Handle xobjects = Handle::newDictionary();
    Handle image = ImageStream(pdf, spec.image, spec.coding);
    // Overwrites the declared /Width and /Height after the data was coded, so the stream claims a
    // square size its data does not have.
    if (spec.claimedSide) {
      image.getDict().replaceKey("/Width", Handle::newInteger(spec.claimedSide));
      image.getDict().replaceKey("/Height", Handle::newInteger(spec.claimedSide));
    }
    xobjects.replaceKey("/Im1", image);
    resources.replaceKey("/XObject", xobjects);
    // cm scales the image's unit square to the whole page, then Do paints it.
    content = "q " + Number(width) + " 0 0 " + Number(height) + " 0 0 cm /Im1 Do Q\n";
    if (!spec.text.empty()) {
      // Render mode 3 neither fills nor strokes, so the text is present in the page but invisible
      // over the scan.
      content += "BT 3 Tr /F1 12 Tf 20 20 Td (" + spec.text + ") Tj ET\n";
    }
  } else {
    // A row of six boxes, 30 points wide, 36 high, and the text above it.
    content = "1.5 w 40 200 m 220 200 l S 40 236 m 220 236 l S\n";
    // i runs to 6 inclusive: seven vertical lines at x 40, 70, ... 220 bound six boxes between the
    // horizontals at 200 and 236.
    for (int i = 0; i <= 6; ++i) {
      const std::string x = Number(40 + 30 * i);
      content += x + " 200 m " + x + " 236 l S\n";
    }
    content += "BT /F1 12 Tf 40 300 Td (" + spec.text + ") Tj ET\n";
  }
  page.replaceKey("/Resources", resources);
  // The MediaBox uses the scan size for image pages, otherwise the spec or default size.
  page.replaceKey("/MediaBox", Handle::newArray(Handle::Rectangle(0, 0, width, height)));
  page.replaceKey("/Contents", Handle::newStream(&pdf, content));
  // /Rotate is written only when nonzero.
  if (spec.rotate) page.replaceKey("/Rotate", Handle::newInteger(spec.rotate));
  return page;
}

// XMP metadata naming the document's title and tool.
constexpr const char* kXmp =
    "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
    "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Scanned form</rdf:li></rdf:Alt>"
    "</dc:title>\n<xmp:CreatorTool>form scanner 2.1</xmp:CreatorTool>\n"
    "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";

// A text field "Surname" filled with "Doe": its widget on `page`, with an
// appearance stream, and the form of the catalogue listing it.
void AddTextField(QPDF& pdf, Handle page) {
  // Appearance stream that draws the value; its BBox matches the 120 by 18 widget rectangle.
  Handle appearance = Handle::newStream(&pdf, "/Tx BMC BT /Helv 10 Tf 2 5 Td (Doe) Tj ET EMC\n");
  appearance.getDict().replaceKey("/Type", Handle::newName("/XObject"));
  appearance.getDict().replaceKey("/Subtype", Handle::newName("/Form"));
  appearance.getDict().replaceKey("/BBox", Handle::parse("[0 0 120 18]"));
  // Field and widget share one dictionary; /F 4 is the print flag.
  Handle field = pdf.makeIndirectObject(
      Handle::parse("<< /Type /Annot /Subtype /Widget /FT /Tx /T (Surname) /V (Doe) /F 4 "
                    "/Rect [40 40 160 58] /DA (/Helv 10 Tf 0 g) >>"));
  field.replaceKey("/P", page);
  Handle states = Handle::newDictionary();
  states.replaceKey("/N", appearance);
  field.replaceKey("/AP", states);
  Handle note = pdf.makeIndirectObject(
      Handle::parse("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /NM (note-1) "
                    "/Contents (Checked by the clerk) /C [1 1 0] >>"));
  note.replaceKey("/P", page);
  // The page lists the note before the field; only the field goes into the form's /Fields.
  page.replaceKey("/Annots", Handle::newArray(std::vector<Handle>{note, field}));

  Handle fonts = Handle::newDictionary();
  fonts.replaceKey("/Helv", Font());
  Handle resources = Handle::newDictionary();
  resources.replaceKey("/Font", fonts);
  // NeedAppearances false has viewers use the /AP stream as given; /DR supplies the /Helv font
  // that both /DA strings name.
  Handle form = Handle::parse("<< /DA (/Helv 0 Tf 0 g) /NeedAppearances false >>");
  form.replaceKey("/Fields", Handle::newArray(std::vector<Handle>{field}));
  form.replaceKey("/DR", resources);
  pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(form));
}

// An outline with an entry "Page N" for each page, opening the page whole.
void AddOutline(QPDF& pdf, std::vector<QPDFPageObjectHelper>& pages) {
  // Items form a doubly linked list under the outline root through /Prev and /Next, and the root
  // records /First, /Last and /Count.
  Handle outlines = pdf.makeIndirectObject(Handle::parse("<< /Type /Outlines >>"));
  std::vector<Handle> items;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    Handle item = pdf.makeIndirectObject(Handle::newDictionary());
    item.replaceKey("/Title", Handle::newString("Page " + std::to_string(i + 1)));
    item.replaceKey("/Parent", outlines);
    // /Fit shows the whole page.
    item.replaceKey("/Dest", Handle::newArray(std::vector<Handle>{pages[i].getObjectHandle(),
                                                                  Handle::newName("/Fit")}));
    if (!items.empty()) {
      item.replaceKey("/Prev", items.back());
      items.back().replaceKey("/Next", item);
    }
    items.push_back(item);
  }
  // front() and back() need at least one page.
  outlines.replaceKey("/First", items.front());
  outlines.replaceKey("/Last", items.back());
  outlines.replaceKey("/Count", Handle::newInteger(static_cast<long long>(items.size())));
  pdf.getRoot().replaceKey("/Outlines", outlines);
  // Asks viewers to open with the outline panel shown.
  pdf.getRoot().replaceKey("/PageMode", Handle::newName("/UseOutlines"));
}

void AddExtras(QPDF& pdf) {
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  // The form goes on the first page only, so AddExtras needs at least one page.
  AddTextField(pdf, pages.front().getObjectHandle());
  AddOutline(pdf, pages);
  // The XMP packet becomes the catalogue's /Metadata stream.
  Handle xmp = Handle::newStream(&pdf, kXmp);
  xmp.getDict().replaceKey("/Type", Handle::newName("/Metadata"));
  xmp.getDict().replaceKey("/Subtype", Handle::newName("/XML"));
  pdf.getRoot().replaceKey("/Metadata", xmp);
}

// Serializes objects for PdfFacts::kept: an indirect object is written out
// where it is first met and named by its order after that; pages by number.
class KeptObjects {
 public:
  // Pages are numbered from 1 in document order; they print only as their number and are never
  // expanded, so the page tree is not walked.
  explicit KeptObjects(std::vector<QPDFPageObjectHelper>& pages) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      pageNumbers_[pages[i].getObjectHandle().getObjGen()] = static_cast<int>(i) + 1;
    }
  }

  std::string Of(Handle object) {
    if (!object.isIndirect()) return Direct(object);
    const QPDFObjGen id = object.getObjGen();
    if (auto page = pageNumbers_.find(id); page != pageNumbers_.end()) {
      return "@page " + std::to_string(page->second);
    }
    if (auto seen = labels_.find(id); seen != labels_.end()) {
      return "@" + std::to_string(seen->second);
    }
    // The label is stored before recursing, so a cycle back to this object prints as @k instead of
    // looping: the outline root, labelled @n when first met, prints as @n when reached again
    // through an item's /Parent.
    const int label = static_cast<int>(labels_.size()) + 1;
    labels_[id] = label;
    return "@" + std::to_string(label) + "=" + Direct(object);
  }

 private:
  std::string Direct(Handle object) {
    if (object.isStream()) {
      // The stream's raw bytes, undecoded, follow its dictionary.
      const std::shared_ptr<Buffer> data = object.getRawStreamData();
      return Of(object.getDict()) + " stream(" +
             std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()) + ")";
    }
    if (object.isArray()) {
      std::string text = "[";
      for (Handle item : object.aitems()) text += " " + Of(item);
      return text + " ]";
    }
    if (object.isDictionary()) {
      std::string text = "<<";
      for (const std::string& key : object.getKeys())
        text += " " + key + " " + Of(object.getKey(key));
      return text + " >>";
    }
    // Any other object (name, number, string, boolean, null) prints as qpdf unparses it.
    return object.unparse();
  }

  // Page object ids to page numbers, fixed at construction.
  std::map<QPDFObjGen, int> pageNumbers_;
  // Labels of indirect objects already written, in first-met order; they persist across every Of
  // call on this instance.
  std::map<QPDFObjGen, int> labels_;
};

std::map<std::string, std::string> KeptOf(QPDF& pdf) {
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  KeptObjects serialized(pages);
  std::map<std::string, std::string> kept;
  Handle root = pdf.getRoot();
  // One serializer serves all keys, so labels run on across them: an object first met under one
  // key is referred to only as @k under later keys.
  for (const std::string& key : root.getKeys()) {
    // /Pages is left out; the pages are covered by the other facts.
    if (key != "/Pages") kept[key] = serialized.Of(root.getKey(key));
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    Handle annotations = pages[i].getObjectHandle().getKey("/Annots");
    if (!annotations.isNull()) {
      // Annotation arrays are kept per page under keys such as "page 1 /Annots".
      kept["page " + std::to_string(i + 1) + " /Annots"] = serialized.Of(annotations);
    }
  }
  return kept;
}

}  // namespace

std::vector<std::uint8_t> MakePdf(const PdfFileSpec& spec) {
  QPDF pdf;
  // emptyPDF gives a catalogue with an empty page tree; addPage with first false appends, so pages
  // keep spec order.
  pdf.emptyPDF();
  QPDFPageDocumentHelper pages(pdf);
  for (const PdfPageSpec& page : spec.pages) pages.addPage(MakePage(pdf, page), false);
  // /Info is written only for a nonempty title.
  if (!spec.title.empty()) {
    Handle info = pdf.makeIndirectObject(Handle::newDictionary());
    info.replaceKey("/Title", Handle::newString(spec.title));
    pdf.getTrailer().replaceKey("/Info", info);
  }
  if (spec.extras) AddExtras(pdf);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  // Deterministic ID only when there is no password, so identical unencrypted specs give identical
  // bytes.
  writer.setDeterministicID(spec.userPassword.empty() && spec.ownerPassword.empty());
  if (!spec.userPassword.empty() || !spec.ownerPassword.empty()) {
    // Any password turns on R6 encryption with the given user and owner passwords.
    writer.setR6EncryptionParameters(spec.userPassword.c_str(), spec.ownerPassword.c_str(), true,
                                     true, true, true, true, true, qpdf_r3p_full, true);
  }
  writer.write();
  const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  // Copies the writer's buffer into the returned vector.
  return {buffer->getBuffer(), buffer->getBuffer() + buffer->getSize()};
}

// For a file of pages alone: no title, no extras, no passwords.
std::vector<std::uint8_t> MakePdf(const std::vector<PdfPageSpec>& pages) {
  PdfFileSpec spec;
  spec.pages = pages;
  return MakePdf(spec);
}

// Scan page: the image is drawn over the whole page, whose size follows from dpi.
PdfPageSpec ScanSpec(const Image& image, PdfCoding coding, int dpi) {
  PdfPageSpec spec;
  spec.image = image;
  spec.coding = coding;
  spec.dpi = dpi;
  return spec;
}

// Vector page: boxes and visible text on a page of default A6 size unless pageWidth or pageHeight
// are set afterwards.
PdfPageSpec VectorSpec(const std::string& text) {
  PdfPageSpec spec;
  spec.vector = true;
  spec.text = text;
  return spec;
}

PdfFacts ReadPdfFacts(const std::vector<std::uint8_t>& bytes) {
  PdfFacts facts;
  try {
    QPDF pdf;
    // Warnings are silenced; only a thrown exception marks the file as not opened.
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("facts", reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Handle info = pdf.getTrailer().getKey("/Info");
    if (info.isDictionary() && info.getKey("/Title").isString()) {
      facts.title = info.getKey("/Title").getUTF8Value();
    }
    // The per-page vectors share indices: entry i of mediaBoxes, contents, imageFilters and rotate
    // all describe page i + 1.
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      std::vector<double> box;
      for (Handle value : page.getMediaBox().aitems()) box.push_back(value.getNumericValue());
      facts.mediaBoxes.push_back(box);
      std::string content;
      for (Handle stream : page.getPageContents()) {
        // getStreamData decodes, so each contents entry holds the decoded operators of all the
        // page's content streams joined.
        const std::shared_ptr<Buffer> data = stream.getStreamData();
        content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      }
      facts.contents.push_back(content);
      std::string filter;
      // Only the first image's filter is recorded; a page without images gets an empty string, and
      // a filter that is not a name is kept as unparsed text.
      for (auto& [name, image] : page.getImages()) {
        Handle value = image.getDict().getKey("/Filter");
        filter = value.isName() ? value.getName() : value.unparse();
        break;
      }
      facts.imageFilters.push_back(filter);
      // Only the page's own /Rotate counts, with no inherited lookup; a missing or non-integer
      // value gives 0.
      Handle rotate = page.getAttribute("/Rotate", false);
      facts.rotate.push_back(rotate.isInteger() ? rotate.getIntValueAsInt() : 0);
    }
    facts.kept = KeptOf(pdf);
    facts.opened = true;
  } catch (const std::exception&) {
    // Entries filled before the exception stay in facts.
    facts.opened = false;
  }
  return facts;
}

}  // namespace imagekit::testing
