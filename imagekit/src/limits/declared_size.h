/* SPDX-License-Identifier: Apache-2.0 */
// Checks of the size a file declares, read from its header and its layout
// alone, before a decoder allocates anything. A decoder allocates the whole
// declared image first, so a file of a few bytes could otherwise ask for
// gigabytes: each check compares the declared pixels with the pixel limit
// and with what the file's data could hold at the format's best compression.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace imagekit::detail {

// The text refusing an image of `width` x `height` pixels, over kMaxPixels.
std::string TooLarge(std::int64_t width, std::int64_t height);

// Each returns false and sets `error` when the file is refused; a file whose
// header cannot be read passes, for its decoder to refuse with its own text.
bool PngSizeAllowed(const std::uint8_t* data, std::size_t size, std::string& error);
bool GifSizeAllowed(const std::uint8_t* data, std::size_t size, std::string& error);
bool PnmSizeAllowed(const std::uint8_t* data, std::size_t size, std::string& error);
bool BmpSizeAllowed(const std::uint8_t* data, std::size_t size, std::string& error);

// The codings of TIFF strips whose best ratio is known.
enum class StripCoding { kNone, kPackBits, kLzw, kDeflate };

// Whether `dataBytes` of strips coded as `coding` can hold the `sampleBytes`
// of an image of `width` x `height` pixels; sets `error` when not.
bool StripsCanHold(StripCoding coding, std::uint64_t width, std::uint64_t height,
                   std::uint64_t sampleBytes, std::uint64_t dataBytes, std::string& error);

// Whether `dataBytes` of one deflate stream can hold the `sampleBytes` of an
// image of `width` x `height` pixels in a `format` file; sets `error` when not.
bool DeflateCanHold(const char* format, std::uint64_t width, std::uint64_t height,
                    std::uint64_t sampleBytes, std::uint64_t dataBytes, std::string& error);

// Whether `blocks` 8 x 8 blocks of a Huffman-coded JPEG fit in `size` bytes:
// every block costs at least one bit in the first scan that codes it.
bool JpegBlocksFit(std::uint64_t blocks, std::size_t size);

}  // namespace imagekit::detail
