// SPDX-License-Identifier: Apache-2.0
#include "codecs/pdf/pdf_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

#include "codecs/jpeg/jpeg_reader.h"
#include "codecs/pdf/pdf_jbig2.h"
#include "codecs/pdf/pdf_qpdf.h"
#include "codecs/tiff/tiff_pages.h"
#include "limits/declared_size.h"
#include "limits/page_budget.h"

namespace imagekit::detail {
namespace {

// The default colours of bilevel samples when no palette supplies them; kWhite also fills the
// unused entries of a grey palette.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// Palette lookup tables and JBIG2 global segments are small.
constexpr std::size_t kMaxTableBytes = std::size_t{64} << 20;

// Each result carries one outcome. Unsupported sets only the unsupported reason, Refused and
// Damaged set error, and Read carries the image; callers tell them apart by which reason is
// non-empty.
PdfImageRead Unsupported(std::string what) {
  PdfImageRead read;
  read.unsupported = std::move(what);
  return read;
}

PdfImageRead Refused(std::string what) {
  PdfImageRead read;
  read.error = std::move(what);
  return read;
}

PdfImageRead Damaged(const std::string& what) {
  return Refused("the PDF is damaged: " + what);
}

PdfImageRead Read(Image image) {
  PdfImageRead read;
  read.image = std::move(image);
  return read;
}

// A missing key, a non-dictionary, or a value that is not an integer object all give the fallback,
// so a real number such as 8.0 reads as the fallback too.
int IntOr(QPDFObjectHandle dict, const char* key, int fallback) {
  if (!dict.isDictionary()) return fallback;
  QPDFObjectHandle value = dict.getKey(key);
  return value.isInteger() ? value.getIntValueAsInt() : fallback;
}

bool BoolOr(QPDFObjectHandle dict, const char* key, bool fallback) {
  if (!dict.isDictionary()) return fallback;
  QPDFObjectHandle value = dict.getKey(key);
  return value.isBool() ? value.getBoolValue() : fallback;
}

// An unweighted sum from 0 to 765, used only to decide which of two colours is lighter; white
// gives 765 and black 0.
int Luminance(const Rgb& c) {
  return c.red + c.green + c.blue;
}

// How the samples of a pixel become a colour.
struct ColourSpace {
  // components is the number of samples per pixel: 1 for grey and indexed, 3 for RGB, 4 for CMYK.
  enum class Kind { kGrey, kRgb, kCmyk, kIndexed } kind = Kind::kGrey;
  int components = 1;
  std::vector<Rgb> palette;  // kIndexed
  std::string unsupported;   // set when the space is not one read here
};

// CMYK subtracts each ink plus black from 255, clamped at 0; cyan 100 with black 200 gives 255 -
// min(255, 300) = 0. Grey and indexed read the first byte as a grey level.
Rgb ColourOf(ColourSpace::Kind kind, const std::uint8_t* c) {
  switch (kind) {
    case ColourSpace::Kind::kRgb:
      return {c[0], c[1], c[2]};
    case ColourSpace::Kind::kCmyk: {
      auto ink = [&](int i) { return static_cast<std::uint8_t>(255 - std::min(255, c[i] + c[3])); };
      return {ink(0), ink(1), ink(2)};
    }
    default:
      return {c[0], c[0], c[0]};
  }
}

// Only device names and their abbreviations are known here. Any other name comes back with
// unsupported set, which ResolveColourSpace takes as the cue to look the name up among the
// resources.
ColourSpace Named(const std::string& name) {
  ColourSpace space;
  if (name == "/DeviceGray" || name == "/G") return space;
  if (name == "/DeviceRGB" || name == "/RGB") {
    space.kind = ColourSpace::Kind::kRgb;
    space.components = 3;
  } else if (name == "/DeviceCMYK" || name == "/CMYK") {
    space.kind = ColourSpace::Kind::kCmyk;
    space.components = 4;
  } else {
    space.unsupported = "the colour space " + name;
  }
  return space;
}

ColourSpace ResolveColourSpace(QPDFObjectHandle value, QPDFObjectHandle resources, int depth);

// Handles the array [/Indexed base highest lookup]. The base is resolved one level deeper, and a
// base that is itself indexed is refused. The palette gets highest + 1 entries, so it always has
// at least one.
ColourSpace IndexedSpace(QPDFObjectHandle value, QPDFObjectHandle resources, int depth) {
  ColourSpace space;
  space.kind = ColourSpace::Kind::kIndexed;
  if (value.getArrayNItems() != 4) {
    space.unsupported = "a malformed indexed colour space";
    return space;
  }
  const ColourSpace base = ResolveColourSpace(value.getArrayItem(1), resources, depth + 1);
  QPDFObjectHandle highest = value.getArrayItem(2);
  if (!base.unsupported.empty() || base.kind == ColourSpace::Kind::kIndexed ||
      !highest.isInteger() || highest.getIntValue() < 0 || highest.getIntValue() > 255) {
    space.unsupported =
        base.unsupported.empty() ? "a malformed indexed colour space" : base.unsupported;
    return space;
  }
  std::vector<std::uint8_t> table;
  QPDFObjectHandle lookup = value.getArrayItem(3);
  if (lookup.isString()) {
    const std::string bytes = lookup.getStringValue();
    table.assign(bytes.begin(), bytes.end());
  } else if (!lookup.isStream() ||
             ReadStream(lookup, qpdf_dl_specialized, kMaxTableBytes, table) != StreamRead::kOk) {
    space.unsupported = "an unreadable palette";
    return space;
  }
  const int entries = highest.getIntValueAsInt() + 1;
  const std::size_t need = static_cast<std::size_t>(entries) * base.components;
  // With highest 3 and an RGB base, need is 12 bytes; a 9-byte table is padded with zeros, so its
  // last entry reads as zero samples.
  table.resize(std::max(table.size(), need), 0);  // a short table reads as zeros
  for (int i = 0; i < entries; ++i) {
    space.palette.push_back(ColourOf(base.kind, table.data() + i * base.components));
  }
  return space;
}

ColourSpace ResolveColourSpace(QPDFObjectHandle value, QPDFObjectHandle resources, int depth) {
  ColourSpace space;
  // depth counts both resource name lookups and indexed bases. Past 4 levels the space is refused,
  // which also stops a resource name that refers to itself.
  if (depth > 4) {
    space.unsupported = "a colour space nested too deeply";
    return space;
  }
  if (value.isName()) {
    const std::string name = value.getName();
    ColourSpace device = Named(name);
    // A device name is used before any resource entry of the same name. An unknown name with no
    // resources stays unsupported.
    if (device.unsupported.empty() || !resources.isDictionary()) return device;
    QPDFObjectHandle spaces = resources.getKey("/ColorSpace");
    if (!spaces.isDictionary() || !spaces.hasKey(name)) return device;
    return ResolveColourSpace(spaces.getKey(name), resources, depth + 1);
  }
  if (!value.isArray() || value.getArrayNItems() < 1 || !value.getArrayItem(0).isName()) {
    space.unsupported = "a missing or malformed colour space";
    return space;
  }
  const std::string family = value.getArrayItem(0).getName();
  if (family == "/CalGray") return Named("/DeviceGray");
  if (family == "/CalRGB") return Named("/DeviceRGB");
  if (family == "/Indexed" || family == "/I") return IndexedSpace(value, resources, depth);
  // ICC profiles are not applied; only their /N component count picks the device space, and other
  // counts fall through to unsupported.
  if (family == "/ICCBased" && value.getArrayNItems() == 2 && value.getArrayItem(1).isStream()) {
    switch (IntOr(value.getArrayItem(1).getDict(), "/N", 0)) {
      case 1:
        return Named("/DeviceGray");
      case 3:
        return Named("/DeviceRGB");
      case 4:
        return Named("/DeviceCMYK");
      default:
        break;
    }
  }
  space.unsupported = "the colour space " + family;
  return space;
}

// Whether the decode array inverts the samples; nothing for arrays other
// than the default and its inverse.
std::optional<bool> Inverts(QPDFObjectHandle decode, int components, int bits, bool indexed) {
  // With no decode array the default applies, so nothing is inverted. A wrong item count or a
  // non-numeric item gives nothing.
  if (!decode.isArray()) return false;
  if (decode.getArrayNItems() != 2 * components) return std::nullopt;
  // The default range of an indexed sample is 0 to 2^bits - 1, so 4-bit indices expect [0 15];
  // other spaces expect [0 1] for every component.
  const double top = indexed ? (1 << bits) - 1 : 1;
  bool allDefault = true, allInverse = true;
  for (int i = 0; i < components; ++i) {
    double low = 0, high = 0;
    if (!decode.getArrayItem(2 * i).getValueAsNumber(low) ||
        !decode.getArrayItem(2 * i + 1).getValueAsNumber(high)) {
      return std::nullopt;
    }
    allDefault = allDefault && low == 0 && high == top;
    allInverse = allInverse && low == top && high == 0;
  }
  if (allDefault) return false;
  // An inverse array on an indexed image, or a mixed array such as [0 1 1 0], gives nothing.
  if (allInverse && !indexed) return true;
  return std::nullopt;
}

// A 1-bit image from packed rows of `rowBytes` bytes; `colours` are the
// colours of a 0 and a 1 bit. The lighter colour ends up as entry 0 (the
// bits inverted when needed) and the bits past the width are cleared.
Image OneBitImage(const std::uint8_t* rows, std::size_t rowBytes, std::int32_t width,
                  std::int32_t height, std::array<Rgb, 2> colours) {
  Image image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = 1;
  image.stride = Image::StrideFor(width, 1);
  // Colours {black, white} give 765 > 0, so they are swapped: the palette becomes {white, black}
  // and every byte is XORed with 0xff.
  const bool swap = Luminance(colours[1]) > Luminance(colours[0]);
  if (swap) std::swap(colours[0], colours[1]);
  image.palette = {colours[0], colours[1]};
  image.pixels.assign(static_cast<std::size_t>(image.stride) * height, 0);
  const std::uint8_t flip = swap ? 0xff : 0x00;
  const int spare = width % 8;
  // For width 10, spare is 2 and the mask is 0xC0, which clears the six padding bits of each row's
  // second byte.
  const std::uint8_t lastMask = spare ? static_cast<std::uint8_t>(0xff << (8 - spare)) : 0xff;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = rows + static_cast<std::size_t>(y) * rowBytes;
    std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    // Only rowBytes bytes per row are copied; the rest of the stride keeps the zeros written by
    // assign.
    for (std::size_t i = 0; i < rowBytes; ++i) out[i] = in[i] ^ flip;
    out[rowBytes - 1] &= lastMask;
  }
  return image;
}

// The value of sample `index` of a row, scaled to 0..255.
std::uint8_t Sample8(const std::uint8_t* row, std::size_t index, int bits) {
  switch (bits) {
    case 16:
      // Sixteen-bit samples are big-endian, so the high byte alone gives the 8-bit value.
      return row[2 * index];
    case 8:
      return row[index];
    default: {
      // With 2 bits and index 5, bit is 10, so the sample lies in byte 1, shifted right by 8 - 2 -
      // 2 = 4. The value 2 scales to 2 * 255 / 3 = 170.
      const std::size_t bit = index * bits;
      const int value = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
      return static_cast<std::uint8_t>(value * 255 / ((1 << bits) - 1));
    }
  }
}

// The raw index of sample `index` (palette images, up to 8 bits).
int SampleIndex(const std::uint8_t* row, std::size_t index, int bits) {
  // Uses the same packing as Sample8 but leaves the value unscaled, so it can index the palette
  // directly.
  if (bits == 8) return row[index];
  const std::size_t bit = index * bits;
  return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
}

// An image of the layer from decoded samples.
Image FromSamples(const std::uint8_t* data, std::int32_t width, std::int32_t height, int bits,
                  const ColourSpace& space, bool invert) {
  // Each row starts on a byte boundary: width 3 in 8-bit RGB needs 9 bytes, and width 5 at 1 bit
  // needs 1 byte.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * space.components * bits + 7) / 8;
  const bool indexed = space.kind == ColourSpace::Kind::kIndexed;
  // Clamps to the last entry, so a one-entry palette serves both values of a 1-bit image.
  auto paletteAt = [&](int i) {
    return space.palette[static_cast<std::size_t>(std::min<int>(i, space.palette.size() - 1))];
  };
  // Single-component 1-bit data goes to OneBitImage, which puts the lighter colour first.
  if (space.components == 1 && bits == 1) {
    const std::array<Rgb, 2> colours = indexed ? std::array<Rgb, 2>{paletteAt(0), paletteAt(1)}
                                               : (invert ? std::array<Rgb, 2>{kWhite, kBlack}
                                                         : std::array<Rgb, 2>{kBlack, kWhite});
    return OneBitImage(data, rowBytes, width, height, colours);
  }
  Image image;
  image.width = width;
  image.height = height;
  // Grey and indexed samples become 8-bit paletted pixels, and colour samples become 24-bit.
  image.bitsPerPixel = space.components == 1 ? 8 : 24;
  image.stride = Image::StrideFor(width, image.bitsPerPixel);
  image.pixels.assign(static_cast<std::size_t>(image.stride) * height, 0);
  if (space.components == 1) {
    // Entries past a short indexed palette stay white; the clamp on stored indices below keeps
    // pixels from reaching them.
    image.palette.assign(256, kWhite);
    for (int i = 0; i < 256; ++i) {
      const auto level = static_cast<std::uint8_t>(i);
      if (indexed) {
        if (i < static_cast<int>(space.palette.size())) image.palette[i] = space.palette[i];
      } else {
        image.palette[i] = {level, level, level};
      }
    }
  }
  // XOR with 0xff gives 255 - v for scaled values, so 0x40 becomes 0xbf.
  const std::uint8_t flip = invert ? 0xff : 0x00;
  std::array<std::uint8_t, 4> pixel{};
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = data + static_cast<std::size_t>(y) * rowBytes;
    std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    for (std::int32_t x = 0; x < width; ++x) {
      if (indexed) {
        // Indexed pixels store the raw index, clamped to the palette's last entry.
        out[x] = static_cast<std::uint8_t>(
            std::min<int>(SampleIndex(in, x, bits), static_cast<int>(space.palette.size()) - 1));
        continue;
      }
      for (int c = 0; c < space.components; ++c) {
        pixel[c] = Sample8(in, static_cast<std::size_t>(x) * space.components + c, bits) ^ flip;
      }
      if (space.components == 1) {
        out[x] = pixel[0];
      } else {
        const Rgb colour = ColourOf(space.kind, pixel.data());
        // The layer's 24-bit pixels are stored blue, green, red.
        out[3 * x] = colour.blue;
        out[3 * x + 1] = colour.green;
        out[3 * x + 2] = colour.red;
      }
    }
  }
  return image;
}

// The little TIFF file that carries a CCITT stream to the layer's TIFF
// decoders: one strip, min-is-white, so that the black runs come out black.
std::vector<std::uint8_t> CcittAsTiff(const std::vector<std::uint8_t>& data, std::int32_t width,
                                      std::int32_t height, int compression,
                                      std::uint32_t t4Options) {
  // Builds a little-endian TIFF: an 8-byte header pointing at the directory at offset 8, a 2-byte
  // entry count, 12-byte entries with count 1, a zero 4-byte next-directory offset, then the CCITT
  // data as the only strip.
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t value;
  };
  std::vector<Entry> entries = {{256, 4, static_cast<std::uint32_t>(width)},
                                {257, 4, static_cast<std::uint32_t>(height)},
                                {258, 3, 1},
                                {259, 3, static_cast<std::uint32_t>(compression)},
                                {262, 3, 0},
                                {273, 4, 0},  // strip offset, set below
                                {277, 3, 1},
                                {278, 4, static_cast<std::uint32_t>(height)},
                                {279, 4, static_cast<std::uint32_t>(data.size())}};
  if (compression == 3) entries.push_back({292, 4, t4Options});
  // With 9 entries the data starts at 8 + 2 + 108 + 4 = 122; with the T4 options entry added it
  // starts at 134.
  const std::uint32_t dataOffset = static_cast<std::uint32_t>(8 + 2 + 12 * entries.size() + 4);
  entries[5].value = dataOffset;
  std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](std::uint32_t v) {
    tiff.push_back(static_cast<std::uint8_t>(v));
    tiff.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xffff);
    put16(v >> 16);
  };
  put16(static_cast<std::uint32_t>(entries.size()));
  for (const Entry& entry : entries) {
    put16(entry.tag);
    put16(entry.type);
    put32(1);
    // A SHORT value fills the first two bytes of the 4-byte value field, and the other two are
    // zero.
    if (entry.type == 3) {
      put16(entry.value);
      put16(0);
    } else {
      put32(entry.value);
    }
  }
  put32(0);
  tiff.insert(tiff.end(), data.begin(), data.end());
  return tiff;
}

// CCITT data as packed rows, 1 for the black runs.
PdfImageRead DecodeCcitt(const std::vector<std::uint8_t>& data, QPDFObjectHandle parameters,
                         std::int32_t width, std::int32_t height, std::vector<std::uint8_t>& rows) {
  // Missing parameters take the PDF defaults: K 0, 1728 columns, no end-of-line codes, no byte
  // alignment. /Rows 0 means no declared height.
  const int k = IntOr(parameters, "/K", 0);
  const bool endOfLine = BoolOr(parameters, "/EndOfLine", false);
  const bool byteAlign = BoolOr(parameters, "/EncodedByteAlign", false);
  const int columns = IntOr(parameters, "/Columns", 1728);
  const int declaredRows = IntOr(parameters, "/Rows", 0);
  if (columns != width || (declaredRows > 0 && declaredRows != height)) {
    return Unsupported("CCITT data whose size differs from the image's");
  }
  int compression = 4;
  std::uint32_t t4Options = 0;
  // A negative K means pure two-dimensional (G4) coding. K 0 with byte alignment and no
  // end-of-line codes is modified Huffman. Other G3 data needs end-of-line codes.
  if (k < 0) {
    if (byteAlign) return Unsupported("byte-aligned CCITT G4 data");
  } else if (k == 0 && byteAlign && !endOfLine) {
    compression = 2;  // modified Huffman, rows on byte boundaries
  } else if (endOfLine) {
    compression = 3;
    // Following the TIFF T4Options bits, 1 marks two-dimensional coding (K > 0) and 4 marks fill
    // bits that align the codes to bytes.
    t4Options = (k > 0 ? 1u : 0u) | (byteAlign ? 4u : 0u);
  } else {
    return Unsupported("CCITT G3 data without end-of-line codes");
  }
  const std::vector<std::uint8_t> tiff = CcittAsTiff(data, width, height, compression, t4Options);
  // Decodes through the TIFF path, first page only, with the full page budget.
  PagesResult decoded = DecodeTiffPages(tiff.data(), tiff.size(), false, kMaxPagesBytes, {});
  if (!decoded.ok()) return Damaged("cannot decode the CCITT data: " + decoded.error);
  const Image& image = decoded.pages.front();
  if (image.bitsPerPixel != 1 || image.width != width || image.height != height) {
    return Damaged("cannot decode the CCITT data");
  }
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  // The TIFF decoder may put white at either palette entry. When entry 1 is the lighter, 1 bits
  // mean white, so every byte is XORed to make 1 mean black.
  const std::uint8_t flip = Luminance(image.palette[1]) > Luminance(image.palette[0]) ? 0xff : 0;
  rows.assign(rowBytes * height, 0);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    std::uint8_t* out = rows.data() + static_cast<std::size_t>(y) * rowBytes;
    // Padding bits past the width are copied as they are; OneBitImage clears them later.
    for (std::size_t i = 0; i < rowBytes; ++i) out[i] = in[i] ^ flip;
  }
  // An empty result means success, which DecodeBilevel checks through both reason fields.
  return {};
}

// The colours of a 1-bit sample value 0 and 1 of a bilevel image (CCITT,
// JBIG2, image masks).
std::optional<std::array<Rgb, 2>> BilevelColours(QPDFObjectHandle dict, QPDFObjectHandle resources,
                                                 bool mask, std::string& unsupported) {
  // Returns the colours of sample 0 and sample 1, or nothing with the reason set in unsupported.
  QPDFObjectHandle decode = dict.getKey("/Decode");
  if (mask) {
    const std::optional<bool> inverted = Inverts(decode, 1, 1, false);
    if (!inverted) {
      unsupported = "an unusual decode array";
      return std::nullopt;
    }
    // Sample 0 is painted (in the fill colour, taken as black).
    return *inverted ? std::array<Rgb, 2>{kWhite, kBlack} : std::array<Rgb, 2>{kBlack, kWhite};
  }
  const ColourSpace space = ResolveColourSpace(dict.getKey("/ColorSpace"), resources, 0);
  if (!space.unsupported.empty() || space.components != 1) {
    unsupported = space.unsupported.empty() ? "a bilevel image in colour" : space.unsupported;
    return std::nullopt;
  }
  // An indexed bilevel image takes palette entries 0 and 1, repeating entry 0 when the palette has
  // a single entry.
  const bool indexed = space.kind == ColourSpace::Kind::kIndexed;
  const std::optional<bool> inverted = Inverts(decode, 1, 1, indexed);
  if (!inverted) {
    unsupported = "an unusual decode array";
    return std::nullopt;
  }
  if (indexed) {
    return std::array<Rgb, 2>{space.palette.front(),
                              space.palette.size() > 1 ? space.palette[1] : space.palette[0]};
  }
  // Default grey gives sample 0 black; an inverse decode array makes sample 0 white.
  return *inverted ? std::array<Rgb, 2>{kWhite, kBlack} : std::array<Rgb, 2>{kBlack, kWhite};
}

// CCITT and JBIG2 images: rows with 1 for black runs; the sample of a black
// run is 0 unless /BlackIs1 says otherwise.
PdfImageRead DecodeBilevel(QPDFObjectHandle image, QPDFObjectHandle resources,
                           const std::string& filter, QPDFObjectHandle parameters,
                           std::int32_t width, std::int32_t height, bool mask) {
  // The caller has already charged the page and the decoder's rows to the page budget, so the raw
  // stream is read without a size cap.
  QPDFObjectHandle dict = image.getDict();
  std::string unsupported;
  const auto sampleColours = BilevelColours(dict, resources, mask, unsupported);
  if (!sampleColours) return Unsupported(unsupported);
  std::vector<std::uint8_t> data;
  if (ReadStream(image, qpdf_dl_none, std::numeric_limits<std::size_t>::max(), data) !=
      StreamRead::kOk) {
    return Damaged("cannot read the image data");
  }
  std::vector<std::uint8_t> rows;
  bool blackIsOne = false;
  if (filter == "/CCITTFaxDecode" || filter == "/CCF") {
    PdfImageRead failed = DecodeCcitt(data, parameters, width, height, rows);
    if (!failed.unsupported.empty() || !failed.error.empty()) return failed;
    // With CCITT defaults and DeviceGray, the sample colours {black, white} become bit colours
    // {white, black}, so white runs come out white and black runs black.
    blackIsOne = BoolOr(parameters, "/BlackIs1", false);
  } else {
    if (!HaveJbig2Decoder()) return Unsupported("JBIG2 data (this build has no JBIG2 decoder)");
    std::vector<std::uint8_t> globals;
    QPDFObjectHandle globalStream =
        parameters.isDictionary() ? parameters.getKey("/JBIG2Globals") : QPDFObjectHandle();
    // The global segments are optional; without them an empty vector is passed to the decoder.
    if (globalStream.isStream() &&
        ReadStream(globalStream, qpdf_dl_specialized, kMaxTableBytes, globals) != StreamRead::kOk) {
      return Damaged("cannot read the JBIG2 global segments");
    }
    std::string error;
    if (!DecodeJbig2(data, globals, width, height, rows, error)) return Damaged(error);
  }
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  // Colour of a 0 bit (a white run) and of a 1 bit (a black run).
  const std::array<Rgb, 2> bitColours =
      blackIsOne ? *sampleColours : std::array<Rgb, 2>{(*sampleColours)[1], (*sampleColours)[0]};
  return Read(OneBitImage(rows.data(), rowBytes, width, height, bitColours));
}

// Rejects a JPEG with an inverting or unusual decode array, checks for the FF D8 FF start bytes,
// then decodes strictly, with no partial pages. Any failure is reported as unsupported rather than
// damaged.
PdfImageRead DecodeJpegImage(QPDFObjectHandle image) {
  std::vector<std::uint8_t> data;
  if (ReadStream(image, qpdf_dl_none, std::numeric_limits<std::size_t>::max(), data) !=
      StreamRead::kOk) {
    return Damaged("cannot read the image data");
  }
  QPDFObjectHandle decode = image.getDict().getKey("/Decode");
  if (decode.isArray()) {
    // The component count is taken as half the array length, so only the values of the array are
    // checked.
    const std::optional<bool> inverted = Inverts(decode, decode.getArrayNItems() / 2, 8, false);
    if (!inverted || *inverted) return Unsupported("a JPEG image with a decode array");
  }
  std::string error = data.empty() ? "the file is empty" : "not a JPEG file";
  Image result;
  if (data.size() >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
    error.clear();
    result = DecodeJpeg(data.data(), data.size(), false, error);
    if (!result.valid() && error.empty()) error = "cannot decode the image";
  }
  if (!result.valid()) return Unsupported("a JPEG image the reader refuses (" + error + ")");
  // The file's resolution is dropped, leaving dpi 0 on the result.
  result.dpiX = result.dpiY = 0;
  return Read(std::move(result));
}

}  // namespace

// The checks run in a fixed order: size limit, filter dispatch, bit depth, colour space and decode
// array, the deflate ratio, the page budget, a capped read, and a length check. Only then are the
// samples converted. Exceptions raised while reading the PDF are caught below and reported as
// damage.
PdfImageRead DecodePdfImage(QPDFObjectHandle image, QPDFObjectHandle resources) {
  try {
    QPDFObjectHandle dict = image.getDict();
    const int width = IntOr(dict, "/Width", 0);
    const int height = IntOr(dict, "/Height", 0);
    if (width <= 0 || height <= 0) return Damaged("the page's image has no size");
    // The product is taken in 64 bits, so 50000 x 50000 cannot overflow an int.
    if (static_cast<std::int64_t>(width) * height > kMaxPixels) {
      return Refused("the page's image of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels is larger than the limit of " +
                     std::to_string(kMaxPixels) + " pixels");
    }
    const bool mask = BoolOr(dict, "/ImageMask", false);
    const std::vector<std::string> filters = NamesOf(dict.getKey("/Filter"));
    const std::vector<QPDFObjectHandle> parameters =
        ParametersOf(dict.getKey("/DecodeParms"), filters.size());
    const std::string last = filters.empty() ? std::string() : filters.back();
    const bool bilevel = last == "/CCITTFaxDecode" || last == "/CCF" || last == "/JBIG2Decode";
    // Only the last filter picks the decoder, and bilevel and JPEG data must stand under that
    // filter alone.
    if (bilevel || last == "/DCTDecode" || last == "/DCT") {
      if (filters.size() != 1) return Unsupported("an image under several filters");
      if (bilevel) {
        // The page budget counts the decoder's rows beside the page.
        const std::int64_t rowsBytes = (std::int64_t{width} + 7) / 8 * height;
        if (std::string error; !PageFitsBudget(width, height, 1, error, rowsBytes)) {
          return Refused(error);
        }
        return DecodeBilevel(image, resources, last, parameters.front(), width, height, mask);
      }
      return DecodeJpegImage(image);
    }
    // An image mask is always 1 bit per sample, and its space keeps the one-component grey
    // default.
    const int bits = mask ? 1 : IntOr(dict, "/BitsPerComponent", 0);
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) {
      return Damaged("the page's image has " + std::to_string(bits) + " bits per component");
    }
    ColourSpace space;
    bool invert = false;
    if (mask) {
      // Sample 0 is painted (black) unless the decode array says 1: as grey
      // levels, the samples read as they are or inverted.
      const std::optional<bool> inverted = Inverts(dict.getKey("/Decode"), 1, 1, false);
      if (!inverted) return Unsupported("an unusual decode array");
      invert = *inverted;
    } else {
      space = ResolveColourSpace(dict.getKey("/ColorSpace"), resources, 0);
      if (!space.unsupported.empty()) return Unsupported(space.unsupported);
      const bool indexed = space.kind == ColourSpace::Kind::kIndexed;
      if (indexed && bits == 16) return Damaged("a palette image with 16 bits per sample");
      // Colour spaces are read only at 8 or 16 bits per sample.
      if (space.components > 1 && bits < 8) return Unsupported("colour with few bits per sample");
      const std::optional<bool> inverted =
          Inverts(dict.getKey("/Decode"), space.components, bits, indexed);
      if (!inverted) return Unsupported("an unusual decode array");
      invert = *inverted;
    }
    const std::size_t rowBytes =
        (static_cast<std::size_t>(width) * space.components * bits + 7) / 8;
    const std::size_t expected = rowBytes * static_cast<std::size_t>(height);
    // Before decoding: a deflate stream must be able to hold the samples.
    const int coded = IntOr(dict, "/Length", -1);
    if (std::string error; filters.size() == 1 && (last == "/FlateDecode" || last == "/Fl") &&
                           coded >= 0 &&
                           !DeflateCanHold("PDF", static_cast<std::uint64_t>(width),
                                           static_cast<std::uint64_t>(height), expected,
                                           static_cast<std::uint64_t>(coded), error)) {
      return Refused(error);
    }
    // The page and the decoded samples beside it must fit the page budget.
    const int pageBits = space.components > 1 ? 24 : bits == 1 ? 1 : 8;
    if (std::string error;
        !PageFitsBudget(width, height, pageBits, error, static_cast<std::int64_t>(expected))) {
      return Refused(error);
    }
    std::vector<std::uint8_t> data;
    // The decoded data may exceed the expected size by an eighth plus 4096 bytes; an expected
    // 3,000,000 bytes allows 3,379,096.
    switch (ReadStream(image, qpdf_dl_specialized, expected + expected / 8 + 4096, data)) {
      case StreamRead::kOk:
        break;
      case StreamRead::kUnsupported:
        return Unsupported("an image under the filter " + last);
      case StreamRead::kTooLarge:
        return Damaged("the page's image holds more data than its size needs");
      case StreamRead::kFailed:
        return Damaged("cannot decode the page's image data");
    }
    // Short data is refused; extra bytes within the cap are ignored.
    if (data.size() < expected) return Damaged("the page's image data ends early");
    return Read(FromSamples(data.data(), width, height, bits, space, invert));
  } catch (const std::exception& failure) {
    return Damaged(std::string("cannot read the page's image: ") + failure.what());
  }
}

}  // namespace imagekit::detail
