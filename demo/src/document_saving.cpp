#include "document_saving.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "ctarnel_doc.h"
#include "file_filters.h"

namespace demo {

QString SuggestedSavePath(const CTarnelDoc& document) {
  const QString extension =
      document.HasImage() ? LosslessExtensionFor(document.image()) : QStringLiteral("png");
  if (document.pathName().isEmpty()) return document.title() + "." + extension;
  const QFileInfo file(document.pathName());
  return file.dir().filePath(file.completeBaseName() + "." + extension);
}

std::string WriteDocument(const CTarnelDoc& document, const std::string& path,
                          imagekit::OutputFormat format) {
  using imagekit::OutputFormat;
  const auto& pages = document.pages();
  const bool tiff = format == OutputFormat::kTiffG4 || format == OutputFormat::kTiff;
  if (pages.size() > 1 && tiff) {
    const bool allOneBit = std::all_of(pages.begin(), pages.end(),
                                       [](const auto& page) { return page.bitsPerPixel == 1; });
    return imagekit::SavePages(pages, path,
                               allOneBit ? OutputFormat::kTiffG4 : OutputFormat::kTiff);
  }
  return imagekit::Save(document.image(), path, format);
}

}  // namespace demo
