/* SPDX-License-Identifier: Apache-2.0 */
// G4 TIFF pages coded by the codec of this library (g4_codec.h) while libtiff
// lays out the file. The general path through Leptonica decodes and encodes
// G4 with libtiff's own codec, row by row; these give the same images and the
// same file bytes at a fraction of the time. Each declines (returns nothing)
// whenever a file or an image is outside the common case it handles, and the
// caller then takes the general path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codecs/tiff/tiff_memory.h"
#include "imagekit/imagekit.h"

namespace imagekit::detail {

// Where a G4 page stopped: the rows decoded whole before the first strip that
// is not well formed (or that the file cuts short), and what was wrong. An
// empty `reason`: the page decoded whole.
struct G4Damage {
  std::int32_t wholeRows = 0;
  std::string reason;
};

// The pages of a single-image G4 TIFF file, as the general path would give
// them: 1 bit, palette white and black, the file's resolution. Declines a
// file with more than one image (when `allPages`), strips that are not well
// formed, photometric interpretations other than min-is-white, bit orders
// other than most significant first, colour maps, orientations other than
// top-left, tiles, resolutions in units other than inches, and anything the
// general path would refuse. Given `damage`, a page whose strips are not well
// formed is not declined: it comes back with the rows decoded whole (the rest
// left as the decoder stopped), and `damage` says where and why.
std::optional<std::vector<Image>> DecodeG4Tiff(const std::uint8_t* data, std::size_t size,
                                               bool allPages, G4Damage* damage = nullptr);

// The current directory of `tif` (reading the file in `data`) the same way,
// when it is a page the codec takes; nothing otherwise. `damage` as above.
std::optional<Image> DecodeG4Directory(TIFF* tif, const std::uint8_t* data, std::size_t size,
                                       G4Damage* damage = nullptr);

// The bytes of a one-page G4 TIFF file of a 1-bit image whose palette is
// white and black (either order), exactly as the general path writes them.
// Declines other images.
std::optional<std::vector<std::uint8_t>> EncodeG4Tiff(const Image& page);

// Sets the fields of such a page in the current directory of `tif` (open for
// writing) and writes its one G4 strip; the caller writes the directory.
// False for a page EncodeG4Tiff declines, or when libtiff fails.
bool WriteG4Directory(TIFF* tif, const Image& page);

}  // namespace imagekit::detail
