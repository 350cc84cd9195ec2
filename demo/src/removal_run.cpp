// SPDX-License-Identifier: Apache-2.0
#include "removal_run.h"

#include <QElapsedTimer>
#include <algorithm>
#include <iterator>
#include <memory>

#include "ostrel/ostrel.h"

namespace demo {

namespace {

struct FreeBlock {
  void operator()(gmem_block_tag* block) const { gmem_free(block); }
};
struct EndSession {
  void operator()(OSR_Session* session) const { OSR_Done(session); }
};
struct DestroyResult {
  void operator()(gmem_block_tag* block) const { OSR_DestroyRemoveBoxesImage(block); }
};

int Brightness(const imagekit::Rgb& colour) {
  return colour.red + colour.green + colour.blue;
}

// The palette index that is ink on a 1-bit page: the darker entry.
int InkIndex(const imagekit::Image& page) {
  if (page.palette.size() < 2) return 0;
  return Brightness(page.palette[1]) < Brightness(page.palette[0]) ? 1 : 0;
}

// The byte at `offset` of the page's pixels with set bits for ink.
std::uint8_t InkByte(const imagekit::Image& page, int inkIndex, std::size_t offset) {
  const std::uint8_t byte = page.pixels[offset];
  return inkIndex == 1 ? byte : static_cast<std::uint8_t>(~byte);
}

// The bits of the last byte of a row that are pixels, not padding.
std::uint8_t LastByteMask(int width) {
  const int used = width % 8;
  return used == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - used));
}

void ResultKeepsSourceResolution(imagekit::Image& result, const imagekit::Image& source) {
  result.dpiX = source.dpiX;
  result.dpiY = source.dpiY;
  result.info.resolutionUnit = source.info.resolutionUnit;
}

// The page as the engine reads it from the page's packed DIB, exactly as the
// five functions do: the bottom row first, ink as set bits.
ostrel::MonoImage EngineRowsOf(const imagekit::Image& page) {
  std::unique_ptr<gmem_block_tag, FreeBlock> dib(imagekit::CopyToDib(page));
  if (!dib) return {};
  ostrel::DibReading reading = ostrel::MonoImageFromPackedDib(dib.get());
  if (reading.status != ostrel::Status::kOk) return {};
  return std::move(reading.image);
}

// The engine's rows (bottom row first, set bit = ink) as a page, top row
// first, palette index 1 black; the row padding clear.
imagekit::Image PageOfEngineRows(const ostrel::MonoImage& rows) {
  imagekit::Image image;
  image.width = rows.width;
  image.height = rows.height;
  image.bitsPerPixel = 1;
  image.stride = imagekit::Image::StrideFor(rows.width, 1);
  image.palette = {{255, 255, 255}, {0, 0, 0}};
  const auto rowBytes = static_cast<std::size_t>(image.stride);
  image.pixels.reserve(rowBytes * static_cast<std::size_t>(rows.height));
  const std::uint8_t lastMask = LastByteMask(rows.width);
  const std::size_t lastByte = static_cast<std::size_t>((rows.width + 7) / 8 - 1);
  for (std::int32_t y = rows.height; y-- > 0;) {
    const std::uint8_t* row = rows.bits.data() + static_cast<std::size_t>(y) * rows.stride;
    const std::size_t start = image.pixels.size();
    image.pixels.insert(image.pixels.end(), row, row + rowBytes);
    image.pixels[start + lastByte] &= lastMask;
    std::fill(image.pixels.begin() + static_cast<std::ptrdiff_t>(start + lastByte + 1),
              image.pixels.end(), std::uint8_t{0});
  }
  return image;
}

std::int32_t FlipY(std::int32_t y, std::int32_t height) {
  return height - 1 - y;
}

ostrel::LineInfo LineOnPage(const ostrel::LineInfo& line, std::int32_t height) {
  ostrel::LineInfo onPage = line;
  onPage.leftY = FlipY(line.leftY, height);
  onPage.rightY = FlipY(line.rightY, height);
  for (ostrel::LineInfo& member : onPage.members) member = LineOnPage(member, height);
  return onPage;
}

// A row as found on the bottom-up rows, turned to the page: y runs down,
// the engine's top line is the lower line on the page, and its walls seen
// upwards are those seen downwards on the page.
ostrel::BoxRowInfo RowOnPage(const ostrel::BoxRowInfo& row, std::int32_t height) {
  ostrel::BoxRowInfo onPage = row;
  onPage.topY = FlipY(row.topY, height);
  onPage.rightY = FlipY(row.rightY, height);
  onPage.angle = 0.0 - row.angle;
  onPage.upTicks = row.downTicks;
  onPage.downTicks = row.upTicks;
  onPage.topLine = LineOnPage(row.bottomLine, height);
  onPage.bottomLine = LineOnPage(row.topLine, height);
  for (ostrel::CellInfo& cell : onPage.cells) {
    // Top and bottom change places: top-left, top-right, bottom-right,
    // bottom-left again.
    const ostrel::PagePoint* corners = cell.corners;
    const ostrel::PagePoint flipped[4] = {{corners[3].x, FlipY(corners[3].y, height)},
                                          {corners[2].x, FlipY(corners[2].y, height)},
                                          {corners[1].x, FlipY(corners[1].y, height)},
                                          {corners[0].x, FlipY(corners[0].y, height)}};
    std::copy(std::begin(flipped), std::end(flipped), cell.corners);
    const std::int32_t top = FlipY(cell.bottom, height);
    cell.bottom = FlipY(cell.top, height);
    cell.top = top;
  }
  return onPage;
}

std::int64_t CountErased(const std::vector<ErasedRun>& runs) {
  std::int64_t count = 0;
  for (const ErasedRun& run : runs) count += run.right - run.left + 1;
  return count;
}

}  // namespace

std::optional<imagekit::Image> RemoveBoxesWithLibrary(const imagekit::Image& image) {
  // Declared in the reverse of their release order, so that an exception
  // releases them in the same order as the normal path below.
  std::unique_ptr<gmem_block_tag, FreeBlock> input;
  std::unique_ptr<OSR_Session, EndSession> session(OSR_Init());
  input.reset(imagekit::CopyToDib(image));

  // The result code is not examined: a failed run leaves no result block, and
  // reading an image from a null block fails below.
  OSR_Run(session.get(), input.get(), nullptr);
  std::unique_ptr<gmem_block_tag, DestroyResult> result(OSR_GetRemoveBoxesImage(session.get()));
  // The input block goes as soon as the run is done with it, so that the
  // result image is made while one copy of the page fewer is held.
  input.reset();
  imagekit::LoadResult created = imagekit::CreateFromDib(result.get());

  result.reset();
  session.reset();

  if (created.image.height > 0 && created.ok()) return std::move(created.image);
  return std::nullopt;
}

std::vector<ErasedRun> ErasedRuns(const imagekit::Image& before, const imagekit::Image& after,
                                  std::int64_t& count) {
  std::vector<ErasedRun> runs;
  count = 0;
  if (before.width != after.width || before.height != after.height || before.bitsPerPixel != 1 ||
      after.bitsPerPixel != 1 || !before.valid() || !after.valid()) {
    return runs;
  }
  const int inkBefore = InkIndex(before);
  const int inkAfter = InkIndex(after);
  const int usedBytes = (before.width + 7) / 8;
  const std::uint8_t lastMask = LastByteMask(before.width);
  for (int y = 0; y < before.height; ++y) {
    const std::size_t rowBefore = static_cast<std::size_t>(y) * before.stride;
    const std::size_t rowAfter = static_cast<std::size_t>(y) * after.stride;
    int runStart = -1;
    for (int c = 0; c < usedBytes; ++c) {
      auto erased = static_cast<std::uint8_t>(InkByte(before, inkBefore, rowBefore + c) &
                                              ~InkByte(after, inkAfter, rowAfter + c));
      if (c == usedBytes - 1) erased &= lastMask;
      if (erased == 0 && runStart < 0) continue;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = c * 8 + bit;
        const bool set = (erased & (0x80 >> bit)) != 0;
        if (set && runStart < 0) runStart = x;
        if (!set && runStart >= 0) {
          runs.push_back({y, runStart, x - 1});
          runStart = -1;
        }
      }
    }
    if (runStart >= 0) runs.push_back({y, runStart, before.width - 1});
  }
  count = CountErased(runs);
  return runs;
}

std::optional<RemovalResult> RunRemoveBoxes(const imagekit::Image& page, bool enhanced) {
  if (!page.valid() || page.bitsPerPixel != 1) return std::nullopt;
  RemovalResult result;
  result.findings.enhanced = enhanced;
  ostrel::RemovalOptions options;
  options.reportEvidenceMaps = false;
  if (enhanced) {
    options.mode = ostrel::RemovalMode::kEnhanced;
    QElapsedTimer clock;
    clock.start();
    ostrel::RemovalOutcome outcome = ostrel::RemoveBoxes(EngineRowsOf(page), options);
    if (outcome.status != ostrel::Status::kOk) return std::nullopt;
    result.image = PageOfEngineRows(outcome.image);
    result.findings.milliseconds = clock.elapsed();
    result.findings.rows = std::move(outcome.report.rows);
  } else {
    QElapsedTimer clock;
    clock.start();
    std::optional<imagekit::Image> cleaned = RemoveBoxesWithLibrary(page);
    if (!cleaned) return std::nullopt;
    result.findings.milliseconds = clock.elapsed();
    result.image = std::move(*cleaned);
    // The rows come from the same rules run once more for their report; its
    // image is dropped.
    ostrel::RemovalOutcome report = ostrel::RemoveBoxes(EngineRowsOf(page), options);
    report.image = {};
    result.findings.rows = std::move(report.report.rows);
  }
  for (ostrel::BoxRowInfo& row : result.findings.rows) row = RowOnPage(row, page.height);
  ResultKeepsSourceResolution(result.image, page);
  result.findings.erased = ErasedRuns(page, result.image, result.findings.erasedPixels);
  return result;
}

QString RemovalSummary(const RemovalFindings& findings) {
  if (findings.rows.empty()) return QStringLiteral("No box rows found");
  return QStringLiteral("%1 %2, %3 pixels erased, %4 ms")
      .arg(findings.rows.size())
      .arg(findings.rows.size() == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
      .arg(findings.erasedPixels)
      .arg(findings.milliseconds);
}

}  // namespace demo
