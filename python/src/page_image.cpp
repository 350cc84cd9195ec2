// Packing of caller pixel arrays into MonoImages and back; see page_image.h.
#include "page_image.h"

#include <cstdint>
#include <limits>

namespace ostrel::python {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

std::int64_t StrideOf(std::int64_t width) {
  return 4 * ((width + 31) / 32);
}

std::vector<PageWall> WallsOf(const std::vector<TickRunInfo>& runs) {
  std::vector<PageWall> walls;
  walls.reserve(runs.size());
  for (const TickRunInfo& run : runs) {
    walls.push_back({run.firstX, run.lastX, run.meanLength, run.columnCount});
  }
  return walls;
}

}  // namespace

bool FitsEngine(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0 || width > kInt32Max || height > kInt32Max) return false;
  return StrideOf(width) <= kInt32Max / height;
}

MonoImage PackBottomUp(const PixelView& page) {
  MonoImage image;
  image.width = static_cast<std::int32_t>(page.width);
  image.height = static_cast<std::int32_t>(page.height);
  image.stride = static_cast<std::int32_t>(StrideOf(page.width));
  image.bits.assign(static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height),
                    0);
  for (std::int64_t m = 0; m < page.height; ++m) {
    const std::int64_t y = page.height - 1 - m;
    std::uint8_t* row = image.bits.data() + m * image.stride;
    for (std::int64_t x = 0; x < page.width; ++x) {
      if (page.Ink(y, x)) row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
    }
  }
  return image;
}

void UnpackBottomUp(const PixelView& input, const MonoImage& result, std::uint8_t* out) {
  for (std::int64_t y = 0; y < input.height; ++y) {
    const std::int64_t m = input.height - 1 - y;
    const std::uint8_t* row = result.bits.data() + m * result.stride;
    std::uint8_t* target = out + y * input.width;
    for (std::int64_t x = 0; x < input.width; ++x) {
      const bool ink = (row[x >> 3] & (0x80 >> (x & 7))) != 0;
      if (input.kind == PixelKind::kBool) {
        target[x] = ink ? 1 : 0;
      } else if (ink == input.Ink(y, x)) {
        target[x] = input.At(y, x);
      } else {
        target[x] = ink ? kGreyInk : kGreyPaper;
      }
    }
  }
}

std::vector<PageRow> RowsOnPage(const RemovalReport& report, std::int32_t pageHeight) {
  std::vector<PageRow> rows;
  rows.reserve(report.rows.size());
  const std::int32_t lastRow = pageHeight - 1;
  for (const BoxRowInfo& row : report.rows) {
    PageRow onPage;
    onPage.leftX = row.leftX;
    onPage.leftY = lastRow - row.topY;
    onPage.rightX = row.rightX;
    onPage.rightY = lastRow - row.rightY;
    onPage.height = row.height;
    onPage.angle = 0.0 - row.angle;  // the engine's rows run up the page (0.0 - keeps +0)
    // A paired row holds its walls twice (as up and down runs); one copy.
    onPage.walls = WallsOf(row.upTicks);
    rows.push_back(std::move(onPage));
  }
  return rows;
}

}  // namespace ostrel::python
