// G4 TIFF pages coded by the codec of this library (g4_codec.h) while libtiff
// lays out the file. The general path through Leptonica decodes and encodes
// G4 with libtiff's own codec, row by row; these give the same images and the
// same file bytes at a fraction of the time. Each declines (returns nothing)
// whenever a file or an image is outside the common case it handles, and the
// caller then takes the general path.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

// The pages of a single-image G4 TIFF file, as the general path would give
// them: 1 bit, palette white and black, the file's resolution. Declines a
// file with more than one image (when `allPages`), strips that are not well
// formed, photometric interpretations other than min-is-white, bit orders
// other than most significant first, colour maps, orientations other than
// top-left, tiles, resolutions in units other than inches, and anything the
// general path would refuse.
std::optional<std::vector<Image>> DecodeG4Tiff(const std::uint8_t* data, std::size_t size,
                                               bool allPages);

// The bytes of a one-page G4 TIFF file of a 1-bit image whose palette is
// white and black (either order), exactly as the general path writes them,
// with the page's descriptive fields (image.tiff) after the others. Declines
// other images.
std::optional<std::vector<std::uint8_t>> EncodeG4Tiff(const Image& page);

// The descriptive fields of the first `maxPages` pages of a TIFF file, in
// one pass over its directories; fewer when the chain ends or breaks.
std::vector<TiffFields> ReadTiffFields(const std::uint8_t* data, std::size_t size,
                                       std::size_t maxPages);

}  // namespace imagekit::detail
