/* SPDX-License-Identifier: Apache-2.0 */
// How a document's image is written: the name proposed for it, whether a
// format keeps its pages, and the writing itself, which never leaves a file
// half written or an old file lost.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "imagekit/imagekit.h"

class CTarnelDoc;

namespace demo {

// The path proposed by Save As. A document made by a command goes beside
// the file it derives from, named after it with the command's word
// (form.clean.tif); any other goes beside its own file (or is named after
// its title when it has none). The extension is lossless: "tif" for 1 bit
// and for a document of several pages (TIFF keeps every page), "png" else.
QString SuggestedSavePath(const CTarnelDoc& document);

// True when writing the document in `format` keeps every one of its pages.
bool KeepsEveryPage(const CTarnelDoc& document, imagekit::OutputFormat format);

// Writes the document to `path` in `format`: every page when the format
// keeps them (see KeepsEveryPage), else the current page. The file is
// written under a temporary name beside `path` and renamed over it only
// once complete, so a failed save leaves an existing file as it was. Empty
// on success, else the reason.
std::string WriteDocument(const CTarnelDoc& document, const QString& path,
                          imagekit::OutputFormat format);

// Writes `bytes` to `path` the same way: a temporary file in the same
// folder, flushed to disk, then renamed over `path`. Empty on success, else
// the reason.
std::string ReplaceFileContents(const QString& path, const std::vector<std::uint8_t>& bytes);

}  // namespace demo
