// SPDX-License-Identifier: Apache-2.0
#include "codecs/png/png_structs.h"

namespace imagekit::detail {

// Leaves the message in the error-pointer string, then jumps back to the caller's setjmp; never
// returns.
extern "C" void KeepPngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "PNG error";
  png_longjmp(png, 1);
}

extern "C" void DropPngWarning(png_structp, png_const_charp) {}

}  // namespace imagekit::detail
