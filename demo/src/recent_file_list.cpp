// SPDX-License-Identifier: Apache-2.0
#include "recent_file_list.h"

#include <QDir>
#include <QFileInfo>

#include "strings.h"

namespace demo {

namespace {

QString KeyOf(int index) {
  // Turns a 0-based index into a 1-based key: index 0 gives "File1".
  return QStringLiteral("File%1").arg(index + 1);
}

}  // namespace

void RecentFileList::Load(QSettings& settings) {
  entries_.clear();
  settings.beginGroup(kRecentFileSection);
  // Only the first capacity_ keys are read and empty ones are skipped, so File1 and File3 alone
  // load as two entries.
  for (int i = 0; i < capacity_; ++i) {
    const QString path = settings.value(KeyOf(i)).toString();
    if (!path.isEmpty()) entries_.append(path);
  }
  settings.endGroup();
}

void RecentFileList::Save(QSettings& settings) const {
  settings.beginGroup(kRecentFileSection);
  for (int i = 0; i < capacity_; ++i) {
    if (i < entries_.size()) {
      settings.setValue(KeyOf(i), entries_[i]);
    } else {
      // Keys past the last entry are deleted so that a shortened list leaves no stale paths for
      // Load.
      settings.remove(KeyOf(i));
    }
  }
  settings.endGroup();
}

void RecentFileList::Add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Duplicates are matched by their absolute path text.
  entries_.removeAll(absolute);
  entries_.prepend(absolute);
  while (entries_.size() > capacity_) entries_.removeLast();
}

void RecentFileList::Remove(int index) {
  // An out-of-range index is ignored.
  if (index >= 0 && index < entries_.size()) entries_.removeAt(index);
}

QString RecentFileMenuText(int index, const QString& path) {
  QString shown = QDir::toNativeSeparators(path);
  // A single '&' in the path would mark a mnemonic, so it is doubled: index 0 with "a&b.png" gives
  // "&1 a&&b.png".
  shown.replace('&', "&&");
  return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

}  // namespace demo
