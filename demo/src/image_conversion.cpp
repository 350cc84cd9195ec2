// SPDX-License-Identifier: Apache-2.0
#include "image_conversion.h"

#include <cmath>

namespace demo {

namespace {

constexpr double kInchesPerMeter = 0.0254;

QList<QRgb> ColorTable(const imagekit::Image& image, int entries) {
  QList<QRgb> table;
  for (int i = 0; i < entries; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const imagekit::Rgb rgb = index < image.palette.size() ? image.palette[index] : imagekit::Rgb{};
    table.append(qRgb(rgb.red, rgb.green, rgb.blue));
  }
  return table;
}

}  // namespace

QImage ToQImage(const imagekit::Image& image) {
  if (!image.valid()) return {};
  QImage::Format format = QImage::Format_Invalid;
  switch (image.bitsPerPixel) {
    case 1:
      format = QImage::Format_Mono;
      break;
    case 8:
      format = QImage::Format_Indexed8;
      break;
    case 24:
      format = QImage::Format_BGR888;
      break;
    default:
      return {};
  }
  const auto needed =
      static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height);
  if (image.pixels.size() < needed) return {};
  // The wrapper borrows the pixels; copy() makes the result own its data.
  const QImage borrowed(image.pixels.data(), image.width, image.height, image.stride, format);
  QImage result = borrowed.copy();
  if (image.bitsPerPixel == 1) result.setColorTable(ColorTable(image, 2));
  if (image.bitsPerPixel == 8) result.setColorTable(ColorTable(image, 256));
  if (image.dpiX > 0)
    result.setDotsPerMeterX(static_cast<int>(std::lround(image.dpiX / kInchesPerMeter)));
  if (image.dpiY > 0)
    result.setDotsPerMeterY(static_cast<int>(std::lround(image.dpiY / kInchesPerMeter)));
  return result;
}

QImage ToMonoForPrint(const imagekit::Image& image) {
  if (image.bitsPerPixel != 1) return {};
  QImage mono = ToQImage(image);
  if (mono.isNull()) return mono;
  const auto brightness = [](QRgb colour) { return qRed(colour) + qGreen(colour) + qBlue(colour); };
  // Index 0 must be the dark entry: swap the bits when it is the light one.
  if (brightness(mono.color(0)) > brightness(mono.color(1))) mono.invertPixels();
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  return mono;
}

}  // namespace demo
