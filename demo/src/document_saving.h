// How a document's image is written: the name proposed for it and the
// writing of its pages.
#pragma once

#include <QString>
#include <string>

#include "imagekit/imagekit.h"

class CTarnelDoc;

namespace demo {

// The path proposed by Save As: the folder and base name of the document's
// file (or its title when it has none) with the lossless extension of its
// image, so that results are kept without loss unless the user picks
// another format.
QString SuggestedSavePath(const CTarnelDoc& document);

// Writes the document to `path` in `format`: every page when the document
// has several and the format is TIFF, else the current page. Empty on
// success, else the reason.
std::string WriteDocument(const CTarnelDoc& document, const std::string& path,
                          imagekit::OutputFormat format);

}  // namespace demo
