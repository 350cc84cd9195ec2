/* SPDX-License-Identifier: Apache-2.0 */
// Small generated image files for the image-layer tests: pattern images and
// their encodings by Leptonica and GraphicsMagick writers, and byte-by-byte
// writers for the formats that neither library writes (ICO, WMF, EMF, PGX).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imagekit/imagekit.h"

namespace imagekit::testing {

using Bytes = std::vector<std::uint8_t>;

// A deterministic pattern of the given depth (1, 8 grey, or 24 bits).
Image PatternImage(int bitsPerPixel, int width, int height);

// Encodings by Leptonica (format: an IFF_ code) and by a GraphicsMagick coder.
Bytes WithLeptonica(const Image& image, int iffFormat);
Bytes Jpeg2000CodeStream(const Image& image);
Bytes WithMagick(const Image& image, const char* coder);

// A 24-bit icon with an opaque mask.
Bytes IcoFile(const Image& colour);
// Metafiles of a `width` x `height` frame with a black rectangle over its
// middle third, on a white background.
Bytes WmfFile(int width, int height);
Bytes EmfFile(int width, int height);
// PGX of an 8-bit grey image, at `depth` bits (8 or 12) in the given byte order.
Bytes PgxFile(const Image& grey, int depth, bool bigEndian);

// Largest difference of a colour channel between the two images (same size
// required; 1000 when the sizes differ).
int MaxColourDifference(const Image& a, const Image& b);
// Mean absolute channel difference, for lossy formats (1000 when the sizes differ).
double MeanColourDifference(const Image& a, const Image& b);

// A fresh path in the test's temporary folder.
std::string TempPath(const std::string& name);
void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

}  // namespace imagekit::testing
