/* SPDX-License-Identifier: Apache-2.0 */
// libtiff stops inflating a deflate strip once it has the strip's bytes, so
// it never reaches the stream's checksum, and garbage inside the data makes
// a page of garbage without a word. This check inflates each strip of the
// current directory to its end and hears zlib on the data and its checksum.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>

namespace imagekit::detail {

// For a deflate-coded directory: why its first bad strip is bad, and in
// `wholeRows` the rows before that strip (0 for tiles); empty when every
// strip inflates cleanly, and for other codings.
std::string DeflateStripDamage(TIFF* tif, std::int32_t& wholeRows);

}  // namespace imagekit::detail
