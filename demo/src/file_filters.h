/* SPDX-License-Identifier: Apache-2.0 */
// The filter lists of the open and save dialogs and the choice of an output
// format from a file name.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "imagekit/imagekit.h"

namespace demo {

// One entry of a file dialog's filter list: the label the user reads and the
// patterns, separated by ';'.
struct FileFilter {
  QString label;
  QString patterns;
};

// The open dialog's list, in the order the user sees it.
const std::vector<FileFilter>& OpenFilters();

// The save dialog's list: the formats the image layer can write.
const std::vector<FileFilter>& SaveFilters();

// Filter strings for QFileDialog::setNameFilters. The dialog parses the
// patterns from the last parenthesised group, separated by spaces, so the
// label is followed by such a group; with the dialog's HideNameFilterDetails
// option the user sees exactly the label. "*.*" becomes "*" so that files
// without an extension are listed too.
QStringList DialogNameFilters(const std::vector<FileFilter>& filters);

// The output format for saving `image` to `path`, chosen by the path's
// extension; none when the extension names no writable format. A 1-bit image
// goes to TIFF with Group 4 compression.
std::optional<imagekit::OutputFormat> SaveFormatFor(const QString& path,
                                                    const imagekit::Image& image);

// `path` with the first extension of `filter` appended when it has none.
QString WithDefaultExtension(const QString& path, const FileFilter& filter);

// The index in `filters` of the filter a dialog reports as selected: either
// its full name-filter string or, as some dialogs report it when the
// details are hidden, its label alone. -1 when none matches.
int SelectedFilterIndex(const QString& selected, const std::vector<FileFilter>& filters);

// The index in `filters` of the first filter whose patterns hold the
// extension of `path`; -1 when none does.
int FilterIndexForPath(const QString& path, const std::vector<FileFilter>& filters);

// The extension (without the dot) an image is saved with unless the user
// picks another format: lossless in either case, "tif" (Group 4) for a
// 1-bit image and "png" for any other.
QString LosslessExtensionFor(const imagekit::Image& image);

}  // namespace demo
