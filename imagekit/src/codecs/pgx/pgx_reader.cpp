// SPDX-License-Identifier: Apache-2.0
#include "codecs/pgx/pgx_reader.h"

#include <cctype>
#include <optional>

namespace imagekit::detail {
namespace {

// Depths above 16 take 4 bytes a sample; at most 32, so `(1 << depth) - 1` below still fits in 64
// bits.
constexpr int kMaxDepth = 32;

class HeaderReader {
 public:
  HeaderReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  void SkipSpaces() {
    while (at_ < size_ && std::isspace(data_[at_])) ++at_;
  }
  bool Take(char c) {
    if (at_ < size_ && data_[at_] == static_cast<std::uint8_t>(c)) {
      ++at_;
      return true;
    }
    return false;
  }
  // Reads at most ten digits, so the value stays below 10^10 and cannot overflow; returns nothing
  // when no digit follows the spaces.
  std::optional<std::int64_t> Number() {
    SkipSpaces();
    std::int64_t value = 0;
    const std::size_t start = at_;
    while (at_ < size_ && std::isdigit(data_[at_]) && at_ - start < 10) {
      value = value * 10 + (data_[at_++] - '0');
    }
    if (at_ == start) return std::nullopt;
    return value;
  }
  std::size_t position() const { return at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

bool LooksLikePgx(const std::uint8_t* data, std::size_t size) {
  // Needs "PG", at least one whitespace byte, any further whitespace, then "ML" or "LM".
  if (size < 6 || data[0] != 'P' || data[1] != 'G' || !std::isspace(data[2])) return false;
  std::size_t at = 2;
  while (at < size && std::isspace(data[at])) ++at;
  return at + 1 < size &&
         ((data[at] == 'M' && data[at + 1] == 'L') || (data[at] == 'L' && data[at + 1] == 'M'));
}

Image DecodePgx(const std::uint8_t* data, std::size_t size, std::string& error) {
  if (!LooksLikePgx(data, size)) {
    error = "not a PGX file";
    return {};
  }
  HeaderReader header(data, size);
  header.Take('P');
  header.Take('G');
  header.SkipSpaces();
  // The letter that comes first gives the byte order: "ML" is big-endian, "LM" little-endian.
  const bool bigEndian = header.Take('M');
  if (!bigEndian) header.Take('L');
  header.Take(bigEndian ? 'L' : 'M');
  header.SkipSpaces();
  bool isSigned = false;
  if (header.Take('-')) {
    isSigned = true;
  } else {
    header.Take('+');
  }
  const auto depth = header.Number();
  const auto width = header.Number();
  const auto height = header.Number();
  if (!depth || !width || !height || *depth < 1 || *depth > kMaxDepth || *width < 1 ||
      *height < 1) {
    error = "bad PGX header";
    return {};
  }
  // Each side may have ten digits: compare without forming the product.
  if (*width > kMaxPixels / *height) {
    error = "the image of " + std::to_string(*width) + " x " + std::to_string(*height) +
            " pixels is larger than the limit of " + std::to_string(kMaxPixels) + " pixels";
    return {};
  }
  std::size_t at = header.position() + 1;  // the single whitespace byte after the height
  // Depth 1..8 takes 1 byte, 9..16 takes 2, 17..32 takes 4.
  const std::size_t bytesPerSample = *depth <= 8 ? 1 : *depth <= 16 ? 2 : 4;
  // Cannot overflow: width times height was checked against kMaxPixels above.
  const auto count = static_cast<std::size_t>(*width * *height);
  // Dividing the bytes left, instead of multiplying the count, keeps the check from overflowing.
  if (at > size || (size - at) / bytesPerSample < count) {
    error = "truncated PGX file";
    return {};
  }
  Image image;
  image.width = static_cast<std::int32_t>(*width);
  image.height = static_cast<std::int32_t>(*height);
  image.bitsPerPixel = 8;
  image.stride = Image::StrideFor(image.width, 8);
  image.palette.resize(256);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    image.palette[static_cast<std::size_t>(i)] = Rgb{v, v, v};
  }
  image.pixels.assign(static_cast<std::size_t>(image.stride) * image.height, 0);
  const int bits = static_cast<int>(*depth);
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  for (std::int32_t y = 0; y < image.height; ++y) {
    for (std::int32_t x = 0; x < image.width; ++x, at += bytesPerSample) {
      std::uint64_t raw = 0;
      for (std::size_t b = 0; b < bytesPerSample; ++b) {
        // Little-endian samples are read from their last byte back, so `raw` always builds most
        // significant byte first.
        const std::size_t k = bigEndian ? b : bytesPerSample - 1 - b;
        raw = raw << 8 | data[at + k];
      }
      raw &= mask;
      // Signed samples are shifted so that the most negative value is 0.
      if (isSigned) raw ^= std::uint64_t{1} << (bits - 1);
      // Deep samples keep their top 8 bits (depth 12: 0xABC gives 0xAB); shallow ones are
      // stretched (depth 4: 15 gives 255, 7 gives 119).
      const std::uint64_t v8 = bits >= 8 ? raw >> (bits - 8) : raw * 255 / mask;
      image.pixels[static_cast<std::size_t>(y) * image.stride + x] = static_cast<std::uint8_t>(v8);
    }
  }
  return image;
}

}  // namespace imagekit::detail
