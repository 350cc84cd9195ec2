// SPDX-License-Identifier: Apache-2.0
#include "codecs/magick/emf_decoder.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "codecs/magick/magick_codec.h"

#if IMAGEKIT_HAVE_EMF2SVG
#include <emf2svg.h>
#endif

namespace imagekit::detail {

#if IMAGEKIT_HAVE_EMF2SVG
// Converts the metafile to SVG text with emf2svg and hands that text to the SVG coder. A failed
// conversion, a null buffer or an empty result all become the same error and an invalid image.
Image DecodeEmf(const std::uint8_t* data, std::size_t size, std::string& error) {
  // emf2svg takes a mutable buffer; give it a copy.
  std::vector<char> contents(data, data + size);
  // The options start value-initialised, so anything not set below keeps its zero default.
  generatorOptions options{};
  char emptyNamespace[] = "";
  options.nameSpace = emptyNamespace;
  options.svgDelimiter = true;
  options.emfplus = true;
  char* svg = nullptr;
  std::size_t svgLength = 0;
  const int ok = emf2svg(contents.data(), contents.size(), &svg, &svgLength, &options);
  // The converter's buffer is released with free on every path out, including after
  // DecodeWithMagick has finished reading it.
  std::unique_ptr<char, decltype(&std::free)> owned(svg, &std::free);
  if (!ok || !svg || svgLength == 0) {
    error = "cannot convert the enhanced metafile";
    return {};
  }
  return DecodeWithMagick(reinterpret_cast<const std::uint8_t*>(svg), svgLength, "SVG", error);
}
#else
// Builds without the converter reject every enhanced metafile with this message and an invalid
// image.
Image DecodeEmf(const std::uint8_t*, std::size_t, std::string& error) {
  error =
      "enhanced metafiles (EMF) are read with libemf2svg (GPL-2.0), which this build leaves out "
      "(OSTREL_WITH_EMF=OFF, or the library was missing)";
  return {};
}
#endif

}  // namespace imagekit::detail
