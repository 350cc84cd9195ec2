// SPDX-License-Identifier: Apache-2.0
#include "codecs/tiff/tiff_deflate_check.h"

#include <zlib.h>

#include <array>
#include <vector>

namespace imagekit::detail {
namespace {

// Whether the zlib stream `raw` is damaged: zlib reports bad data or a bad
// checksum before its end. A stream that ends early, or one that inflates
// to far more than its strip needs, is left to libtiff's own reports.
bool ZlibStreamDamaged(const std::vector<std::uint8_t>& raw, std::uint64_t stripBytes) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(raw.data());
  stream.avail_in = static_cast<uInt>(raw.size());
  std::array<Bytef, 1 << 16> scratch{};
  const std::uint64_t enough = stripBytes + stripBytes / 8 + (1u << 20);
  int status = Z_OK;
  while (status == Z_OK && stream.total_out <= enough) {
    stream.next_out = scratch.data();
    stream.avail_out = static_cast<uInt>(scratch.size());
    status = inflate(&stream, Z_NO_FLUSH);
  }
  inflateEnd(&stream);
  return status == Z_DATA_ERROR || status == Z_NEED_DICT;
}

}  // namespace

std::string DeflateStripDamage(TIFF* tif, std::int32_t& wholeRows) {
  wholeRows = 0;
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  if (compression != COMPRESSION_ADOBE_DEFLATE && compression != COMPRESSION_DEFLATE) return {};
  const bool tiled = TIFFIsTiled(tif) != 0;
  const std::uint32_t pieces = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  const tmsize_t pieceBytes = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
  std::uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  std::vector<std::uint8_t> raw;
  for (std::uint32_t piece = 0; piece < pieces; ++piece) {
    const std::uint64_t coded = TIFFGetStrileByteCount(tif, piece);
    if (coded == 0 || coded > (std::uint64_t{1} << 32)) continue;
    raw.resize(static_cast<std::size_t>(coded));
    const tmsize_t read = tiled ? TIFFReadRawTile(tif, piece, raw.data(), coded)
                                : TIFFReadRawStrip(tif, piece, raw.data(), coded);
    if (read <= 0) continue;  // libtiff reports what it cannot read
    raw.resize(static_cast<std::size_t>(read));
    if (ZlibStreamDamaged(raw, static_cast<std::uint64_t>(pieceBytes > 0 ? pieceBytes : 0))) {
      if (!tiled) wholeRows = static_cast<std::int32_t>(std::uint64_t{piece} * rowsPerStrip);
      return std::string(tiled ? "tile " : "strip ") + std::to_string(piece + 1) +
             ": the deflate data is damaged (zlib: bad data or checksum)";
    }
  }
  return {};
}

}  // namespace imagekit::detail
