/* SPDX-License-Identifier: Apache-2.0 */
// Reading and writing binary PBM files (P4: ink = 1, rows padded to whole
// bytes), the format of the golden pages.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "ostrel/ostrel.hpp"

namespace ostrel::testing {

inline std::optional<MonoImage> ReadPbm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (!(in >> magic >> width >> height) || magic != "P4" || width <= 0 || height <= 0) {
    return std::nullopt;
  }
  in.get();  // the single whitespace before the pixels
  MonoImage image = MonoImage::Blank(width, height);
  const std::streamsize rowBytes = (width + 7) / 8;
  for (std::int32_t y = 0; y < height; ++y) {
    auto* row =
        reinterpret_cast<char*>(image.bits.data() + static_cast<std::size_t>(y) * image.stride);
    if (!in.read(row, rowBytes)) return std::nullopt;
  }
  // Bits past the width in the last byte of a row are not pixels.
  if (width % 8 != 0) {
    const auto keep = static_cast<std::uint8_t>(0xFF00 >> (width % 8));
    for (std::int32_t y = 0; y < height; ++y) {
      image.bits[static_cast<std::size_t>(y) * image.stride + (width - 1) / 8] &= keep;
    }
  }
  return image;
}

inline bool WritePbm(const std::string& path, const MonoImage& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << image.width << " " << image.height << "\n";
  const std::streamsize rowBytes = (image.width + 7) / 8;
  for (std::int32_t y = 0; y < image.height; ++y) {
    out.write(reinterpret_cast<const char*>(image.bits.data() +
                                            static_cast<std::size_t>(y) * image.stride),
              rowBytes);
  }
  return static_cast<bool>(out);
}

}  // namespace ostrel::testing
