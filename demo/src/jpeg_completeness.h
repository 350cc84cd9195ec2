/* SPDX-License-Identifier: Apache-2.0 */
// Recognises a JPEG file that was cut short. The decoder shows such a file
// with its missing rows grey and does not fail, so the program checks the
// file itself to warn the user.
#pragma once

#include <QByteArray>
#include <QString>

namespace demo {

// True when the last start-of-scan marker of `bytes` is not followed by an
// end-of-image marker: the file ends inside its last scan. Marker bytes
// cannot occur inside the coded data, so the search needs no parsing; an
// embedded thumbnail comes before the main image's scans.
bool JpegEndsEarly(const QByteArray& bytes);

// The same for the file at `path`; false when it cannot be read.
bool JpegFileEndsEarly(const QString& path);

}  // namespace demo
