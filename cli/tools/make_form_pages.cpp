// SPDX-License-Identifier: Apache-2.0
// Writes generated 300-dpi A4 form pages as G4 TIFF files, for the tool's
// benchmark: make_form_pages FOLDER COUNT [PAGES_PER_FILE]. Every page is the
// benchmark form page shifted by a few pixels, so that no two are the same.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "form_page.h"
#include "imagekit/imagekit.h"

namespace {

imagekit::Image PageImage(const ostrel::MonoImage& form, int shift) {
  imagekit::Image image;
  image.width = form.width;
  image.height = form.height;
  image.bitsPerPixel = 1;
  image.stride = form.stride;
  image.palette = {imagekit::Rgb{255, 255, 255}, imagekit::Rgb{0, 0, 0}};
  image.pixels.assign(form.bits.size(), 0);
  image.dpiX = image.dpiY = 300;
  // Move the page down by `shift` rows.
  const std::size_t offset = static_cast<std::size_t>(shift) * form.stride;
  std::memcpy(image.pixels.data() + offset, form.bits.data(), form.bits.size() - offset);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_form_pages FOLDER COUNT [PAGES_PER_FILE]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int count = std::atoi(argv[2]);
  const int perFile = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  const ostrel::MonoImage form = ostrel::bench::MakeFormPage();
  for (int file = 0; file * perFile < count; ++file) {
    std::vector<imagekit::Image> pages;
    for (int p = 0; p < perFile && file * perFile + p < count; ++p) {
      pages.push_back(PageImage(form, (file * perFile + p) % 17));
    }
    char name[64];
    std::snprintf(name, sizeof name, "/page-%04d.tif", file);
    const std::string error =
        imagekit::SavePages(pages, folder + name, imagekit::OutputFormat::kTiffG4);
    if (!error.empty()) {
      std::fprintf(stderr, "make_form_pages: %s%s: %s\n", folder.c_str(), name, error.c_str());
      return 1;
    }
  }
  return 0;
}
