/* SPDX-License-Identifier: Apache-2.0 */
// The libpng set-up the PNG reader and writer share: the read or write
// structures owned, libpng's error message kept (and the warnings dropped)
// instead of printed.
#pragma once

#include <png.h>

#include <string>

namespace imagekit::detail {

// libpng's handlers: an error leaves its message in the std::string that is
// the structures' error pointer and jumps back; a warning is dropped.
extern "C" void KeepPngError(png_structp png, png_const_charp message);
extern "C" void DropPngWarning(png_structp png, png_const_charp message);

// Owns libpng's read (kReading) or write structures; a libpng error leaves
// its message in `error`.
template <bool kReading>
class PngStructs {
 public:
  explicit PngStructs(std::string& error) {
    png_ =
        kReading
            ? png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, KeepPngError, DropPngWarning)
            : png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, KeepPngError, DropPngWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngStructs() {
    if constexpr (kReading) {
      png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    } else {
      png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
    }
  }
  PngStructs(const PngStructs&) = delete;
  PngStructs& operator=(const PngStructs&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

using PngReader = PngStructs<true>;
using PngWriter = PngStructs<false>;

}  // namespace imagekit::detail
