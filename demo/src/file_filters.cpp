// SPDX-License-Identifier: Apache-2.0
#include "file_filters.h"

#include <QFileInfo>

namespace demo {

const std::vector<FileFilter>& OpenFilters() {
  static const std::vector<FileFilter> filters = {
      {"All Files (*.*)", "*.*"},
      {"Windows Bitmap (*.bmp)", "*.bmp"},
      {"JPEG - JFIF Compliant (*.jpg)", "*.jpg"},
      {"Tagged Image Format TIFF (*.tif;*.tiff)", "*.tif;*.tiff"},
      {"Portable Network Graphics PNG (*.png)", "*.png"},
      {"Truevision TARGA TGA (*.tga)", "*.tga"},
      {"ZSoft Paintbrush (*.pcx)", "*.pcx"},
      {"Kodak Photo CD (*.pcd)", "*.pcd"},
      {"Portable Bitmap (*.pbm)", "*.pbm"},
      {"Portable Graymap (*.pgm)", "*.pgm"},
      {"Portable PixelMap (*.ppm)", "*.ppm"},
  };
  return filters;
}

const std::vector<FileFilter>& SaveFilters() {
  static const std::vector<FileFilter> filters = {
      {"Tagged Image Format TIFF (*.tif;*.tiff)", "*.tif;*.tiff"},
      {"Portable Network Graphics PNG (*.png)", "*.png"},
      {"Portable Anymap (*.pbm;*.pgm;*.ppm;*.pnm)", "*.pbm;*.pgm;*.ppm;*.pnm"},
      {"Windows Bitmap (*.bmp)", "*.bmp"},
      {"JPEG - JFIF Compliant (*.jpg;*.jpeg)", "*.jpg;*.jpeg"},
  };
  return filters;
}

QStringList DialogNameFilters(const std::vector<FileFilter>& filters) {
  QStringList result;
  for (const FileFilter& filter : filters) {
    QString patterns = filter.patterns;
    patterns.replace(';', ' ');
    if (patterns == "*.*") patterns = "*";
    result << QStringLiteral("%1 (%2)").arg(filter.label, patterns);
  }
  return result;
}

std::optional<imagekit::OutputFormat> SaveFormatFor(const QString& path,
                                                    const imagekit::Image& image) {
  using imagekit::OutputFormat;
  const QString extension = QFileInfo(path).suffix().toLower();
  if (extension == "tif" || extension == "tiff") {
    return image.bitsPerPixel == 1 ? OutputFormat::kTiffG4 : OutputFormat::kTiff;
  }
  if (extension == "png") return OutputFormat::kPng;
  if (extension == "pbm" || extension == "pgm" || extension == "ppm" || extension == "pnm") {
    return OutputFormat::kPnm;
  }
  if (extension == "bmp") return OutputFormat::kBmp;
  if (extension == "jpg" || extension == "jpeg") return OutputFormat::kJpeg;
  return std::nullopt;
}

QString WithDefaultExtension(const QString& path, const FileFilter& filter) {
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  const QString first = filter.patterns.section(';', 0, 0);  // "*.tif"
  if (!first.startsWith("*.") || first == "*.*") return path;
  return path + first.mid(1);
}

int SelectedFilterIndex(const QString& selected, const std::vector<FileFilter>& filters) {
  const QStringList names = DialogNameFilters(filters);
  for (std::size_t i = 0; i < filters.size(); ++i) {
    if (selected == names[static_cast<qsizetype>(i)] || selected == filters[i].label) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int FilterIndexForPath(const QString& path, const std::vector<FileFilter>& filters) {
  const QString extension = QFileInfo(path).suffix().toLower();
  if (extension.isEmpty()) return -1;
  for (std::size_t i = 0; i < filters.size(); ++i) {
    if (filters[i].patterns.split(';').contains("*." + extension)) return static_cast<int>(i);
  }
  return -1;
}

QString LosslessExtensionFor(const imagekit::Image& image) {
  return image.bitsPerPixel == 1 ? QStringLiteral("tif") : QStringLiteral("png");
}

}  // namespace demo
