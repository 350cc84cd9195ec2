// SPDX-License-Identifier: Apache-2.0
// Which optional libraries this build of the layer holds, as its CMake
// configuration decided.
#include "imagekit/imagekit.h"

namespace imagekit {

BuildParts PartsOfThisBuild() {
  BuildParts parts;
#ifdef IMAGEKIT_HAVE_QPDF
  parts.qpdf = true;
#endif
#ifdef IMAGEKIT_HAVE_POPPLER
  parts.poppler = true;
#endif
#ifdef IMAGEKIT_HAVE_JBIG2DEC
  parts.jbig2dec = true;
#endif
#if IMAGEKIT_HAVE_EMF2SVG
  parts.libemf2svg = true;
#endif
  return parts;
}

}  // namespace imagekit
