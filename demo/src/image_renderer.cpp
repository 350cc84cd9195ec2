// SPDX-License-Identifier: Apache-2.0
#include "image_renderer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace demo {

namespace {

// The image pixels [first, last) that one output pixel covers on one axis.
struct Span {
  int first = 0;
  int last = 0;
  int length() const { return last - first; }
};

Span SpanOf(std::int64_t outputPixel, ZoomRatio zoom, int imageLength) {
  auto first = ImageOffset(outputPixel, zoom);
  auto last = ImageOffset(outputPixel + 1, zoom);
  first = std::clamp<std::int64_t>(first, 0, imageLength - 1);
  last = std::clamp<std::int64_t>(last, first + 1, imageLength);
  return {static_cast<int>(first), static_cast<int>(last)};
}

std::vector<Span> SpansOf(int start, int count, ZoomRatio zoom, int imageLength) {
  std::vector<Span> spans;
  spans.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) spans.push_back(SpanOf(start + i, zoom, imageLength));
  return spans;
}

// Running colour sums of one output pixel.
struct ColourSum {
  std::uint64_t red = 0, green = 0, blue = 0;
  void Add(imagekit::Rgb colour, std::uint64_t times) {
    red += colour.red * times;
    green += colour.green * times;
    blue += colour.blue * times;
  }
  QRgb Mean(std::uint64_t count) const {
    const auto mean = [count](std::uint64_t sum) {
      return static_cast<int>((sum + count / 2) / count);
    };
    return qRgb(mean(red), mean(green), mean(blue));
  }
};

// The number of set bits (palette index 1) among pixels [first, last) of a
// 1-bit row.
int CountSetPixels(const std::uint8_t* row, int first, int last) {
  int count = 0;
  int x = first;
  for (; x < last && (x & 7) != 0; ++x) count += (row[x >> 3] >> (7 - (x & 7))) & 1;
  for (; x + 8 <= last; x += 8) count += std::popcount(row[x >> 3]);
  for (; x < last; ++x) count += (row[x >> 3] >> (7 - (x & 7))) & 1;
  return count;
}

// Adds the colours of pixels [span.first, span.last) of row `y` to `sum`.
void AddRowSpan(const imagekit::Image& image, const std::uint8_t* row, Span span, ColourSum& sum) {
  if (image.bitsPerPixel == 1) {
    const auto set = static_cast<std::uint64_t>(CountSetPixels(row, span.first, span.last));
    sum.Add(image.palette[1], set);
    sum.Add(image.palette[0], static_cast<std::uint64_t>(span.length()) - set);
  } else if (image.bitsPerPixel == 8) {
    for (int x = span.first; x < span.last; ++x) sum.Add(image.palette[row[x]], 1);
  } else {
    for (int x = span.first; x < span.last; ++x) {
      const std::uint8_t* pixel = row + 3 * x;
      sum.Add(imagekit::Rgb{pixel[2], pixel[1], pixel[0]}, 1);
    }
  }
}

bool Renderable(const imagekit::Image& image, const QRect& area) {
  if (!image.valid() || area.isEmpty() || area.left() < 0 || area.top() < 0) return false;
  const std::size_t paletteNeeded = image.bitsPerPixel == 1 ? 2 : image.bitsPerPixel == 8 ? 256 : 0;
  if (image.bitsPerPixel != 1 && image.bitsPerPixel != 8 && image.bitsPerPixel != 24) return false;
  return image.palette.size() >= paletteNeeded &&
         image.pixels.size() >= static_cast<std::size_t>(image.stride) * image.height;
}

}  // namespace

QImage RenderImageArea(const imagekit::Image& image, ZoomRatio zoomX, ZoomRatio zoomY,
                       const QRect& area) {
  if (!Renderable(image, area)) return {};
  QImage output(area.size(), QImage::Format_RGB32);
  const std::vector<Span> columns = SpansOf(area.left(), area.width(), zoomX, image.width);
  std::vector<ColourSum> sums(columns.size());
  for (int outY = 0; outY < area.height(); ++outY) {
    const Span rows = SpanOf(area.top() + outY, zoomY, image.height);
    std::fill(sums.begin(), sums.end(), ColourSum{});
    for (int y = rows.first; y < rows.last; ++y) {
      const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
      for (std::size_t i = 0; i < columns.size(); ++i) AddRowSpan(image, row, columns[i], sums[i]);
    }
    auto* line = reinterpret_cast<QRgb*>(output.scanLine(outY));
    for (std::size_t i = 0; i < columns.size(); ++i) {
      line[i] = sums[i].Mean(static_cast<std::uint64_t>(columns[i].length()) * rows.length());
    }
  }
  return output;
}

QImage RenderImageAreaPlain(const imagekit::Image& image, ZoomRatio zoomX, ZoomRatio zoomY,
                            const QRect& area) {
  if (!Renderable(image, area)) return {};
  QImage output(area.size(), QImage::Format_RGB32);
  for (int outY = 0; outY < area.height(); ++outY) {
    const Span rows = SpanOf(area.top() + outY, zoomY, image.height);
    for (int outX = 0; outX < area.width(); ++outX) {
      const Span columns = SpanOf(area.left() + outX, zoomX, image.width);
      ColourSum sum;
      for (int y = rows.first; y < rows.last; ++y) {
        for (int x = columns.first; x < columns.last; ++x) sum.Add(image.ColorAt(x, y), 1);
      }
      output.setPixel(outX, outY,
                      sum.Mean(static_cast<std::uint64_t>(rows.length()) * columns.length()));
    }
  }
  return output;
}

}  // namespace demo
