// SPDX-License-Identifier: Apache-2.0
#include "document_saving.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ctarnel_doc.h"
#include "file_filters.h"

namespace demo {

namespace {

// Both TIFF outputs are the formats that can hold more than one page.
bool IsTiff(imagekit::OutputFormat format) {
  return format == imagekit::OutputFormat::kTiffG4 || format == imagekit::OutputFormat::kTiff;
}

}  // namespace

// Example: a two-page result with suffix "clean" and source path /scans/letter.pdf gets the
// extension tif and the base name letter, giving /scans/letter.clean.tif.
QString SuggestedSavePath(const CTarnelDoc& document) {
  QString extension =
      document.HasImage() ? LosslessExtensionFor(document.image()) : QStringLiteral("png");
  // Only TIFF keeps every page (see KeepsEveryPage), so several pages force tif whatever the
  // image's own lossless extension.
  if (document.pageCount() > 1) extension = QStringLiteral("tif");
  const CTarnelDoc::Origin& origin = document.origin();
  if (!origin.suffix.isEmpty()) {
    const QString sourceName = origin.sourcePath.isEmpty()
                                   ? QFileInfo(origin.sourceTitle).completeBaseName()
                                   : QFileInfo(origin.sourcePath).completeBaseName();
    const QString name = QStringLiteral("%1.%2.%3").arg(sourceName, origin.suffix, extension);
    // Without a source path the name has no directory, for example letter.clean.tif.
    if (origin.sourcePath.isEmpty()) return name;
    return QFileInfo(origin.sourcePath).dir().filePath(name);
  }
  // A document that has neither an origin suffix nor a path is named after its title, for example
  // "scan" becomes scan.png when there is no image.
  if (document.pathName().isEmpty()) return document.title() + "." + extension;
  const QFileInfo file(document.pathName());
  return file.dir().filePath(file.completeBaseName() + "." + extension);
}

// False only for a document of two or more pages written to a non-TIFF format; WriteDocument then
// writes just the current page.
bool KeepsEveryPage(const CTarnelDoc& document, imagekit::OutputFormat format) {
  return document.pageCount() <= 1 || IsTiff(format);
}

std::string ReplaceFileContents(const QString& path, const std::vector<std::uint8_t>& bytes) {
  // The toolkit's own safe-save class reports success after a write that
  // stopped short (a full disk, a file size limit), so the writing is done
  // here with every step checked.
  const QFileInfo target(path);
  // The temporary file sits in the target's directory so that the rename below stays within one
  // file system; QTemporaryFile replaces the XXXXXX with unique characters.
  QTemporaryFile temporary(target.dir().filePath("." + target.fileName() + ".XXXXXX"));
  // Every early return below deletes the partial temporary file, and the target is left untouched.
  temporary.setAutoRemove(true);
  if (!temporary.open()) return "cannot create the file: " + temporary.errorString().toStdString();
  const int descriptor = temporary.handle();
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t step = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    // A write interrupted by a signal is simply retried.
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) {
      // A write that returns zero sets no errno, so it is reported as a full disk.
      return std::string("cannot write the file: ") + std::strerror(step < 0 ? errno : ENOSPC);
    }
    written += static_cast<std::size_t>(step);
  }
  // The bytes reach the disk before the name is switched, so the target never names an
  // incompletely stored file.
  if (::fsync(descriptor) != 0) {
    return std::string("cannot write the file: ") + std::strerror(errno);
  }
  // A file that is replaced keeps its permissions.
  if (target.exists()) temporary.setPermissions(QFile(path).permissions());
  temporary.close();
  // On POSIX, rename replaces an existing target in one step, so readers see either the old file
  // or the new one.
  if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                  QFile::encodeName(path).constData()) != 0) {
    return std::string("cannot put the file in place: ") + std::strerror(errno);
  }
  temporary.setAutoRemove(false);  // it is the file now
  return {};
}

// Returns an empty string on success; otherwise it returns the encoder's or the file system's
// reason.
std::string WriteDocument(const CTarnelDoc& document, const QString& path,
                          imagekit::OutputFormat format) {
  using imagekit::OutputFormat;
  const auto& pages = document.pages();
  imagekit::EncodeResult encoded;
  // Example: three 1-bit pages go out as Group 4; if one page is 8-bit, all go out as plain TIFF,
  // even when Group 4 was asked for.
  if (pages.size() > 1 && IsTiff(format)) {
    // Group 4 holds 1-bit pages only: pages of mixed depths are written
    // with the lossless compression that holds every depth.
    const bool allOneBit = std::all_of(pages.begin(), pages.end(),
                                       [](const auto& page) { return page.bitsPerPixel == 1; });
    encoded = imagekit::Encode(pages, allOneBit ? OutputFormat::kTiffG4 : OutputFormat::kTiff);
  } else {
    // One page, or a format that holds only one: the current page is written in the requested
    // format.
    encoded = imagekit::Encode({document.image()}, format);
  }
  // An encoding failure returns before the target file is touched.
  if (!encoded.error.empty()) return encoded.error;
  return ReplaceFileContents(path, encoded.bytes);
}

}  // namespace demo
