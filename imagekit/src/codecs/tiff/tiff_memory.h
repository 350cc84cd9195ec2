/* SPDX-License-Identifier: Apache-2.0 */
// Files in memory for libtiff: a TIFF handle that reads from a buffer, or
// writes into a growing one.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace imagekit::detail {

// The buffer behind a handle: `input` for reading, `output` for writing (and
// reading back; a seek past the end leaves zero bytes behind). `size` is the
// file's length.
struct MemoryFile {
  const std::uint8_t* input = nullptr;
  std::vector<std::uint8_t>* output = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
};

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Opens `file` with the libtiff `mode` ("r", "rm", "w"); null on failure. The
// file must outlive the handle.
TiffPtr OpenMemory(MemoryFile& file, const char* mode);

}  // namespace imagekit::detail
