// SPDX-License-Identifier: Apache-2.0
#include "jpeg_completeness.h"

#include <QFile>

namespace demo {

namespace {

const QByteArray kStartOfScan("\xFF\xDA", 2);
const QByteArray kEndOfImage("\xFF\xD9", 2);

}  // namespace

bool JpegEndsEarly(const QByteArray& bytes) {
  const qsizetype scan = bytes.lastIndexOf(kStartOfScan);
  if (scan < 0) return true;  // no scan at all: nothing of the image is there
  return bytes.indexOf(kEndOfImage, scan + kStartOfScan.size()) < 0;
}

bool JpegFileEndsEarly(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return JpegEndsEarly(file.readAll());
}

}  // namespace demo
