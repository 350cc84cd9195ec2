// SPDX-License-Identifier: Apache-2.0
// Packing of caller pixel arrays into MonoImages and back; see page_image.h.
#include "page_image.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "row_packing.h"

namespace ostrel::python {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Gives the bytes in a packed row, rounded up to whole 32-bit words. For example, width 1 gives 4,
// width 33 gives 8 and width 100 gives 16.
std::int64_t StrideOf(std::int64_t width) {
  return 4 * ((width + 31) / 32);
}

// Makes one wall per run, in run order.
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
  // The width bound keeps width + 31 in StrideOf far from overflow.
  if (width <= 0 || height <= 0 || width > kInt32Max || height > kInt32Max) return false;
  // Dividing instead of multiplying avoids overflow in stride * height. For example, width 32
  // (stride 4) with height 2**29 needs 2**31 bytes, and 4 <= (2**31 - 1) / 2**29 = 3 is false, so
  // the page is refused.
  return StrideOf(width) <= kInt32Max / height;
}

namespace {

// Applies the same ink rule as PixelView::Ink, chosen at compile time, so the pixel loop has no
// branch on the kind.
template <PixelKind kKind>
bool IsInk(std::uint8_t value) {
  if constexpr (kKind == PixelKind::kBool) {
    return value != 0;
  } else {
    return value < kGreyInkLimit;
  }
}

// Packs one row of pixels, eight to a byte, leftmost pixel in bit 0x80.
template <PixelKind kKind>
void PackRow(const std::uint8_t* source, std::int64_t columnStride, std::int64_t width,
             std::uint8_t* packed) {
  // Fills each byte from its high bit down. For width 10, the second byte holds pixels 8 and 9 in
  // its two top bits and zeros below.
  for (std::int64_t first = 0; first < width; first += 8) {
    const std::int64_t count = std::min<std::int64_t>(8, width - first);
    unsigned byte = 0;
    for (std::int64_t i = 0; i < count; ++i) {
      byte |= static_cast<unsigned>(IsInk<kKind>(source[(first + i) * columnStride])) << (7 - i);
    }
    packed[first >> 3] = static_cast<std::uint8_t>(byte);
  }
}

template <PixelKind kKind>
void UnpackRow(const std::uint8_t* packed, const std::uint8_t* source, std::int64_t columnStride,
               std::int64_t width, std::uint8_t* target) {
  for (std::int64_t x = 0; x < width; ++x) {
    // Reads back the bit that PackRow set: pixel x is bit 7 - x % 8 of byte x / 8.
    const bool ink = ((packed[x >> 3] >> (7 - (x & 7))) & 1) != 0;
    if constexpr (kKind == PixelKind::kBool) {
      target[x] = ink ? 1 : 0;
    } else {
      const std::uint8_t value = source[x * columnStride];
      // A grey pixel keeps its exact value when its ink state is unchanged; only pixels whose
      // state flipped are forced. For example, an erased 40 becomes 255, while a kept 200 stays
      // 200.
      target[x] = ink == IsInk<kKind>(value) ? value : (ink ? kGreyInk : kGreyPaper);
    }
  }
}

}  // namespace

namespace {

MonoImage BlankFor(const PixelView& page) {
  MonoImage image;
  image.width = static_cast<std::int32_t>(page.width);
  image.height = static_cast<std::int32_t>(page.height);
  image.stride = static_cast<std::int32_t>(StrideOf(page.width));
  // Zero-filled because PackRow writes only the bytes that hold pixels; the padding bytes that
  // round each row up to 4 bytes must stay paper.
  image.bits.assign(static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height),
                    0);
  return image;
}

// Calls pack(source row, packed row) for each row, bottom row first.
template <typename PackOneRow>
MonoImage PackRows(const PixelView& page, PackOneRow pack) {
  MonoImage image = BlankFor(page);
  for (std::int64_t m = 0; m < page.height; ++m) {
    // The source address is computed from data in bytes, so a negative rowStride (a flipped view)
    // packs correctly.
    pack(page.data + (page.height - 1 - m) * page.rowStride, image.bits.data() + m * image.stride);
  }
  return image;
}

// Calls unpack(packed row, source row, target row) for each page row.
template <typename UnpackOneRow>
void UnpackRows(const PixelView& input, const MonoImage& result, std::uint8_t* out,
                UnpackOneRow unpack) {
  for (std::int64_t y = 0; y < input.height; ++y) {
    // out is dense, so its row y starts at y * width, while the source row follows the view's own
    // stride.
    unpack(result.bits.data() + (input.height - 1 - y) * result.stride,
           input.data + y * input.rowStride, out + y * input.width);
  }
}

}  // namespace

MonoImage PackBottomUpPlain(const PixelView& page) {
  return PackRows(page, [&page](const std::uint8_t* source, std::uint8_t* packed) {
    if (page.kind == PixelKind::kBool) {
      PackRow<PixelKind::kBool>(source, page.columnStride, page.width, packed);
    } else {
      PackRow<PixelKind::kGrey>(source, page.columnStride, page.width, packed);
    }
  });
}

MonoImage PackBottomUp(const PixelView& page) {
  // The eight-at-a-time packers read eight consecutive bytes, so they are used only when a row's
  // pixels are adjacent. Any other column stride, negative ones included, falls back to the pixel
  // loop.
  if (page.columnStride != 1) return PackBottomUpPlain(page);
  return PackRows(page, [&page](const std::uint8_t* source, std::uint8_t* packed) {
    if (page.kind == PixelKind::kBool) {
      PackBoolRow(source, page.width, packed);
    } else {
      PackGreyRow(source, page.width, packed);
    }
  });
}

void UnpackBottomUpPlain(const PixelView& input, const MonoImage& result, std::uint8_t* out) {
  UnpackRows(
      input, result, out,
      [&input](const std::uint8_t* packed, const std::uint8_t* source, std::uint8_t* target) {
        if (input.kind == PixelKind::kBool) {
          UnpackRow<PixelKind::kBool>(packed, source, input.columnStride, input.width, target);
        } else {
          UnpackRow<PixelKind::kGrey>(packed, source, input.columnStride, input.width, target);
        }
      });
}

void UnpackBottomUp(const PixelView& input, const MonoImage& result, std::uint8_t* out) {
  // A bool result does not depend on the input values, so UnpackBoolRow serves any column stride
  // and the source pointer is ignored.
  if (input.kind == PixelKind::kBool) {
    UnpackRows(input, result, out,
               [&input](const std::uint8_t* packed, const std::uint8_t*, std::uint8_t* target) {
                 UnpackBoolRow(packed, input.width, target);
               });
  } else if (input.columnStride == 1) {
    UnpackRows(
        input, result, out,
        [&input](const std::uint8_t* packed, const std::uint8_t* source, std::uint8_t* target) {
          UnpackGreyRow(packed, source, input.width, target);
        });
  } else {
    UnpackBottomUpPlain(input, result, out);
  }
}

namespace {

// The engine's first corners lie on its top line, the lower one on the page.
PageCell CellOnPage(const CellInfo& cell, std::int32_t lastRow) {
  // kFrom reverses the engine's corner order, so page corner k is engine corner 3 - k, and each y
  // is mirrored as lastRow - y. For example, on a 100-row page an engine y of 10 becomes 89.
  static constexpr int kFrom[4] = {3, 2, 1, 0};
  PageCell onPage;
  onPage.index = cell.index;
  onPage.field = cell.field;
  for (int k = 0; k < 4; ++k) {
    onPage.cornerX[k] = cell.corners[kFrom[k]].x;
    onPage.cornerY[k] = lastRow - cell.corners[kFrom[k]].y;
  }
  onPage.left = cell.left;
  onPage.right = cell.right;
  // Mirroring reverses the order of y, so the page's top comes from the engine's bottom and the
  // page's bottom from its top.
  onPage.top = lastRow - cell.bottom;
  onPage.bottom = lastRow - cell.top;
  onPage.inferred = cell.inferred;
  return onPage;
}

}  // namespace

std::vector<PageRow> RowsOnPage(const RemovalReport& report, std::int32_t pageHeight) {
  std::vector<PageRow> rows;
  rows.reserve(report.rows.size());
  // lastRow is the mirror base, so engine row 0 maps to page row pageHeight - 1 and the mapping is
  // its own inverse.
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
    // Cells keep the engine's order, each converted with the same mirror.
    for (const CellInfo& cell : row.cells) onPage.cells.push_back(CellOnPage(cell, lastRow));
    rows.push_back(std::move(onPage));
  }
  return rows;
}

}  // namespace ostrel::python
