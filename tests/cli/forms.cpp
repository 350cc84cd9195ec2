// SPDX-License-Identifier: Apache-2.0
#include "forms.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "page_removal.h"
#include "support/drawing.h"
#include "tool_options.h"

namespace ostrel::cli::testing {

namespace {

// Places row `row` of page `variant`: rows step 110 pixels down, the variant shifts a row 5 right
// and 3 down and picks 6, 7 or 8 boxes; variant 1, row 1 gives x 35, y 153 and 8 boxes.
ostrel::testing::BoxRowSpec RowSpec(int variant, int row) {
  ostrel::testing::BoxRowSpec spec;
  spec.x = 30 + 5 * variant;
  spec.y = 40 + 110 * row + 3 * variant;
  spec.boxes = 6 + (variant + row) % 3;
  return spec;
}

}  // namespace

std::vector<FormRow> FormRows(int variant, int rows) {
  std::vector<FormRow> found;
  for (int r = 0; r < rows; ++r) {
    const ostrel::testing::BoxRowSpec spec = RowSpec(variant, r);
    // The stroke is 3 pixels wide (strokeX to strokeX+2) and falls 15 pixels past the first box,
    // inside the second; it runs from 12 above the row's top to 30 below it.
    const int strokeX = spec.x + spec.boxWidth + 15;
    // Bounds are inclusive, hence the -1 on the far edges.
    found.push_back({{spec.x, spec.y, spec.x + spec.boxes * spec.boxWidth + spec.wallWidth - 1,
                      spec.y + spec.boxHeight + spec.thickness - 1},
                     {strokeX, spec.y - 12, strokeX + 2, spec.y + 30}});
  }
  return found;
}

imagekit::Image FormPage(int variant, int rows) {
  // Each row takes 110 pixels of height, plus 120 for margins and the free rule; two rows give a
  // page 340 high.
  MonoImage page = ostrel::testing::BlankImage(420 + 8 * variant, 120 + 110 * rows);
  // Strokes are filled after the boxes, from the very bounds FormRows reports, so tests find them
  // where FormRows says.
  for (int r = 0; r < rows; ++r) ostrel::testing::DrawBoxRow(page, RowSpec(variant, r));
  for (const FormRow& row : FormRows(variant, rows)) {
    ostrel::testing::FillRect(page, row.stroke.left, row.stroke.top, row.stroke.right,
                              row.stroke.bottom);
  }
  // The free rule near the bottom, rows height-25 to height-23, belongs to no box row.
  ostrel::testing::FillRect(page, 20, page.height - 25, page.width - 20, page.height - 23);

  imagekit::Image image;
  image.width = page.width;
  image.height = page.height;
  image.bitsPerPixel = 1;
  image.stride = page.stride;
  // Index 0 white, 1 black: a set bit in the MonoImage bits, copied with their stride, is ink.
  image.palette = {imagekit::Rgb{255, 255, 255}, imagekit::Rgb{0, 0, 0}};
  image.pixels = page.bits;
  image.dpiX = image.dpiY = 300;
  return image;
}

imagekit::Image Cleaned(const imagekit::Image& page) {
  return RemoveBoxesFromPage(page, imagekit::Binarization::kNearest, false, kDefaultToolMode)
      .cleaned;
}

int DifferentPixels(const imagekit::Image& a, const imagekit::Image& b) {
  // Sizes that differ give -1, never a count; pixels are compared by colour, so a swapped palette
  // with inverted bits still counts as equal.
  if (a.width != b.width || a.height != b.height) return -1;
  int different = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) different += !(a.ColorAt(x, y) == b.ColorAt(x, y));
  }
  return different;
}

std::int64_t InkPixels(const imagekit::Image& image) {
  std::int64_t ink = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const imagekit::Rgb c = image.ColorAt(x, y);
      // A channel sum of at most 382 is nearer black (0) than white (765): {0,0,120} counts as
      // ink, {200,200,200} at 600 does not.
      ink += c.red + c.green + c.blue <= 382;
    }
  }
  return ink;
}

namespace {

std::filesystem::path TestRoot() {
  return std::filesystem::temp_directory_path() /
         ("ostrel-cli-tests-" + std::to_string(::getpid()));
}

}  // namespace

std::string FreshFolder(const std::string& name) {
  // The static initialiser runs once, so cleanup of the whole per-process root is registered only
  // on the first call; errors at exit are ignored.
  static const bool cleanupRegistered = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(TestRoot(), ignored);
    });
    return true;
  }();
  (void)cleanupRegistered;
  const std::filesystem::path folder = TestRoot() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

int RunShell(const std::string& folder, const std::string& command) {
  // Each run overwrites out.txt and err.txt in the folder, so callers read them before the next
  // run.
  const std::string line = "cd '" + folder + "' && " + command + " >out.txt 2>err.txt";
  const int status = std::system(line.c_str());
  // A process ended by a signal gives -1 instead of an exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunTool(const std::string& folder, const std::string& arguments) {
  return RunShell(folder, "'" + std::string(OSTREL_TOOL_PATH) + "' " + arguments);
}

std::string ReadText(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace ostrel::cli::testing
