// SPDX-License-Identifier: Apache-2.0
// Leptonica keeps rows as 32-bit words whose most significant byte is the
// leftmost; the image type keeps bytes in display order. The copies below
// swap per word on little-endian machines.
#include "raster/pix_bridge.h"

#include <bit>
#include <cstring>

namespace imagekit::detail {
namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

std::uint32_t ToDisplayOrder(std::uint32_t word) {
  // Byte-swapping is its own inverse, so one function serves both directions. On a little-endian
  // host, the word 0x11223344, whose leftmost byte is 0x11, becomes 0x44332211, which memcpy lays
  // out as 11 22 33 44.
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(word);
  return word;
}

// Copies `rowBytes` bytes per row between word rows and byte rows: whole
// words first, then the bytes of a last partial word.
void CopyWordRowsToBytes(const l_uint32* words, int wordsPerLine, std::uint8_t* bytes,
                         std::size_t stride, int height, std::size_t rowBytes) {
  // Example: an 8-bit row 13 pixels wide copies 3 whole words, then a 1-byte tail taken from the
  // start of the swapped fourth word. Output bytes past rowBytes are left untouched.
  const std::size_t wholeWords = rowBytes / 4, tail = rowBytes % 4;
  for (int y = 0; y < height; ++y) {
    const l_uint32* line = words + static_cast<std::size_t>(y) * wordsPerLine;
    std::uint8_t* out = bytes + static_cast<std::size_t>(y) * stride;
    for (std::size_t k = 0; k < wholeWords; ++k) {
      const std::uint32_t word = ToDisplayOrder(line[k]);
      std::memcpy(out + 4 * k, &word, 4);
    }
    if (tail) {
      const std::uint32_t word = ToDisplayOrder(line[wholeWords]);
      std::memcpy(out + 4 * wholeWords, &word, tail);
    }
  }
}

void CopyByteRowsToWords(const std::uint8_t* bytes, std::size_t stride, l_uint32* words,
                         int wordsPerLine, int height, std::size_t rowBytes) {
  const std::size_t wholeWords = rowBytes / 4, tail = rowBytes % 4;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = bytes + static_cast<std::size_t>(y) * stride;
    l_uint32* line = words + static_cast<std::size_t>(y) * wordsPerLine;
    for (std::size_t k = 0; k < wholeWords; ++k) {
      std::uint32_t word;
      std::memcpy(&word, in + 4 * k, 4);
      line[k] = ToDisplayOrder(word);
    }
    if (tail) {
      // The last word is zeroed first, so the bytes past the row's end in a partial word are
      // written as zero.
      std::uint32_t word = 0;
      std::memcpy(&word, in + 4 * wholeWords, tail);
      line[wholeWords] = ToDisplayOrder(word);
    }
  }
}

std::vector<Rgb> PaletteOf(PIXCMAP* cmap, std::size_t entries) {
  // Always returns exactly `entries` colours: colormap entries beyond that are ignored, and
  // missing ones stay black.
  std::vector<Rgb> palette(entries, kBlack);
  const int count = pixcmapGetCount(cmap);
  for (int i = 0; i < count && static_cast<std::size_t>(i) < entries; ++i) {
    l_int32 r = 0, g = 0, b = 0;
    pixcmapGetColor(cmap, i, &r, &g, &b);
    palette[static_cast<std::size_t>(i)] = Rgb{
        static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
  }
  return palette;
}

// Index i maps to grey (i, i, i). PixFromImage compares against this ramp to decide whether an
// 8-bit image needs a colormap.
std::vector<Rgb> GreyPalette() {
  std::vector<Rgb> palette(256);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    palette[static_cast<std::size_t>(i)] = Rgb{v, v, v};
  }
  return palette;
}

PIXCMAP* ColormapOf(const std::vector<Rgb>& palette, int depth) {
  PIXCMAP* cmap = pixcmapCreate(depth);
  // At most 2^depth colours are added, so a longer palette is cut to 2 entries for depth 1 and 256
  // for depth 8.
  for (std::size_t i = 0; i < palette.size() && i < (std::size_t{1} << depth); ++i) {
    pixcmapAddColor(cmap, palette[i].red, palette[i].green, palette[i].blue);
  }
  return cmap;
}

// An 8-bit, 1-bit or 32-bit PIX of any other depth, or null.
PixPtr NormalisedDepth(PIX* pix) {
  const int depth = pixGetDepth(pix);
  // 2-, 4-, 16- and 24-bit images, and 32-bit ones with an alpha sample, are converted to 8 or 32
  // bits. Any other depth is cloned unchanged, and ImageFromPix rejects depths it cannot hold. A
  // null result from a conversion becomes a null PixPtr.
  if (depth == 2 || depth == 4) return PixPtr(pixConvertTo8(pix, 1));
  if (depth == 16) return PixPtr(pixConvert16To8(pix, L_MS_BYTE));
  if (depth == 32 && pixGetSpp(pix) == 4) return PixPtr(pixAlphaBlendUniform(pix, 0xffffff00));
  if (depth == 24) return PixPtr(pixConvert24To32(pix));
  return PixPtr(pixClone(pix));
}

}  // namespace

Image ImageFromPix(PIX* source, std::string& error) {
  PixPtr pix = NormalisedDepth(source);
  if (!pix) {
    error = "cannot convert the decoded pixels";
    return {};
  }
  // After normalisation only 1, 8 or 32 bits are copied, and 32-bit pixels become 24-bit rows.
  const int depth = pixGetDepth(pix.get());
  if (depth != 1 && depth != 8 && depth != 32) {
    error = "unsupported pixel depth " + std::to_string(depth);
    return {};
  }
  Image image;
  image.width = pixGetWidth(pix.get());
  image.height = pixGetHeight(pix.get());
  image.bitsPerPixel = depth == 32 ? 24 : depth;
  image.stride = Image::StrideFor(image.width, image.bitsPerPixel);
  image.dpiX = pixGetXRes(pix.get());
  image.dpiY = pixGetYRes(pix.get());
  // The pixel limit is tested before the resize, so an oversized image allocates nothing.
  if (static_cast<std::int64_t>(image.width) * image.height > kMaxPixels) {
    error = "image too large";
    return {};
  }
  image.pixels.resize(static_cast<std::size_t>(image.stride) * image.height);
  const l_uint32* words = pixGetData(pix.get());
  const int wpl = pixGetWpl(pix.get());
  PIXCMAP* cmap = pixGetColormap(pix.get());
  if (depth == 1) {
    // Without a colormap, Leptonica's 1 bits are black, so the palette is white then black and the
    // bits are copied unchanged.
    image.palette = cmap ? PaletteOf(cmap, 2) : std::vector<Rgb>{kWhite, kBlack};
    // Only (width + 7) / 8 bytes per row are copied; the rest of each padded row keeps the zeros
    // from the resize.
    CopyWordRowsToBytes(words, wpl, image.pixels.data(), image.stride, image.height,
                        static_cast<std::size_t>(image.width + 7) / 8);
  } else if (depth == 8) {
    image.palette = cmap ? PaletteOf(cmap, 256) : GreyPalette();
    CopyWordRowsToBytes(words, wpl, image.pixels.data(), image.stride, image.height,
                        static_cast<std::size_t>(image.width));
  } else {
    for (int y = 0; y < image.height; ++y) {
      const l_uint32* line = words + static_cast<std::size_t>(y) * wpl;
      std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
      for (int x = 0; x < image.width; ++x) {
        // Each 32-bit pixel is split with Leptonica's shift constants and written blue, green,
        // red, the order in which ColorAt reads it back.
        const l_uint32 rgba = line[x];
        out[3 * x] = static_cast<std::uint8_t>(rgba >> L_BLUE_SHIFT);
        out[3 * x + 1] = static_cast<std::uint8_t>(rgba >> L_GREEN_SHIFT);
        out[3 * x + 2] = static_cast<std::uint8_t>(rgba >> L_RED_SHIFT);
      }
    }
  }
  return image;
}

PixPtr PixFromImage(const Image& image) {
  const int bpp = image.bitsPerPixel;
  // Rejects invalid images, depths other than 1, 8 and 24, strides shorter than StrideFor, and
  // pixel vectors too short for stride * height, so the copies below stay in bounds.
  if (!image.valid() || (bpp != 1 && bpp != 8 && bpp != 24) ||
      image.stride < Image::StrideFor(image.width, bpp) ||
      image.pixels.size() < static_cast<std::size_t>(image.stride) * image.height) {
    return nullptr;
  }
  // 24-bit images become 32-bit PIXes, one word per pixel.
  PixPtr pix(pixCreateNoInit(image.width, image.height, bpp == 24 ? 32 : bpp));
  if (!pix) return nullptr;
  pixSetResolution(pix.get(), image.dpiX, image.dpiY);
  l_uint32* words = pixGetData(pix.get());
  const int wpl = pixGetWpl(pix.get());
  if (bpp == 1) {
    CopyByteRowsToWords(image.pixels.data(), image.stride, words, wpl, image.height,
                        static_cast<std::size_t>(image.width + 7) / 8);
    // Missing palette entries count as black, so a palette with a single white entry is treated as
    // white then black.
    const Rgb first = image.palette.size() > 0 ? image.palette[0] : kBlack;
    const Rgb second = image.palette.size() > 1 ? image.palette[1] : kBlack;
    // A black-then-white image is inverted so its bits follow Leptonica's 1 = black.
    // White-then-black already does, and any other pair gets a two-entry colormap.
    if (first == kBlack && second == kWhite) {
      pixInvert(pix.get(), pix.get());  // 1 = black without a colormap
    } else if (!(first == kWhite && second == kBlack)) {
      pixSetColormap(pix.get(), ColormapOf({first, second}, 1));
    }
    // Clears the bits past the image width in each row's last word.
    pixSetPadBits(pix.get(), 0);
  } else if (bpp == 8) {
    CopyByteRowsToWords(image.pixels.data(), image.stride, words, wpl, image.height,
                        static_cast<std::size_t>(image.width));
    // An exact grey ramp needs no colormap; any other palette, even a short one, is attached as a
    // colormap of its entries.
    if (image.palette != GreyPalette()) pixSetColormap(pix.get(), ColormapOf(image.palette, 8));
  } else {
    for (int y = 0; y < image.height; ++y) {
      const std::uint8_t* in = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
      l_uint32* line = words + static_cast<std::size_t>(y) * wpl;
      for (int x = 0; x < image.width; ++x) {
        // Source bytes are blue, green, red, so they are passed to composeRGBPixel reversed, as
        // red, green, blue.
        composeRGBPixel(in[3 * x + 2], in[3 * x + 1], in[3 * x], &line[x]);
      }
    }
  }
  return pix;
}

}  // namespace imagekit::detail
