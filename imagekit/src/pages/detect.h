/* SPDX-License-Identifier: Apache-2.0 */
// Recognition of a file's format from its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imagekit::detail {

bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t length);
bool IsEnhancedMetafile(const std::uint8_t* data, std::size_t size);
bool IsPhotoCd(const std::uint8_t* data, std::size_t size);
bool IsJpeg2000CodeStream(const std::uint8_t* data, std::size_t size);

}  // namespace imagekit::detail
