#include "document_saving.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "ctarnel_doc.h"
#include "file_filters.h"

namespace demo {

namespace {

bool IsTiff(imagekit::OutputFormat format) {
  return format == imagekit::OutputFormat::kTiffG4 || format == imagekit::OutputFormat::kTiff;
}

}  // namespace

QString SuggestedSavePath(const CTarnelDoc& document) {
  QString extension =
      document.HasImage() ? LosslessExtensionFor(document.image()) : QStringLiteral("png");
  if (document.pageCount() > 1) extension = QStringLiteral("tif");
  const CTarnelDoc::Origin& origin = document.origin();
  if (!origin.suffix.isEmpty()) {
    const QString sourceName = origin.sourcePath.isEmpty()
                                   ? QFileInfo(origin.sourceTitle).completeBaseName()
                                   : QFileInfo(origin.sourcePath).completeBaseName();
    const QString name = QStringLiteral("%1.%2.%3").arg(sourceName, origin.suffix, extension);
    if (origin.sourcePath.isEmpty()) return name;
    return QFileInfo(origin.sourcePath).dir().filePath(name);
  }
  if (document.pathName().isEmpty()) return document.title() + "." + extension;
  const QFileInfo file(document.pathName());
  return file.dir().filePath(file.completeBaseName() + "." + extension);
}

bool KeepsEveryPage(const CTarnelDoc& document, imagekit::OutputFormat format) {
  return document.pageCount() <= 1 || IsTiff(format);
}

std::string ReplaceFileContents(const QString& path, const std::vector<std::uint8_t>& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return "cannot create the file: " + file.errorString().toStdString();
  }
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
    const std::string reason = file.errorString().toStdString();
    file.cancelWriting();
    return "cannot write the file: " + reason;
  }
  if (!file.commit()) return "cannot write the file: " + file.errorString().toStdString();
  return {};
}

std::string WriteDocument(const CTarnelDoc& document, const QString& path,
                          imagekit::OutputFormat format) {
  using imagekit::OutputFormat;
  const auto& pages = document.pages();
  imagekit::EncodeResult encoded;
  if (pages.size() > 1 && IsTiff(format)) {
    // Group 4 holds 1-bit pages only: pages of mixed depths are written
    // with the lossless compression that holds every depth.
    const bool allOneBit = std::all_of(pages.begin(), pages.end(),
                                       [](const auto& page) { return page.bitsPerPixel == 1; });
    encoded = imagekit::Encode(pages, allOneBit ? OutputFormat::kTiffG4 : OutputFormat::kTiff);
  } else {
    encoded = imagekit::Encode({document.image()}, format);
  }
  if (!encoded.error.empty()) return encoded.error;
  return ReplaceFileContents(path, encoded.bytes);
}

}  // namespace demo
