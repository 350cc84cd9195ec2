/* SPDX-License-Identifier: Apache-2.0 */
// The recent-file list: the last files opened or saved, newest first, kept in
// the settings under "Recent File List" as File1 .. FileN.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

namespace demo {

class RecentFileList {
 public:
  explicit RecentFileList(int capacity) : capacity_(capacity) {}

  // Replaces the entries with those stored in `settings`.
  void Load(QSettings& settings);
  // Writes the entries to `settings`; unused slots are removed.
  void Save(QSettings& settings) const;

  // Puts `path` (made absolute) first, removing an older entry of the same
  // file and the oldest entry when the list is full.
  void Add(const QString& path);
  void Remove(int index);

  const QStringList& entries() const { return entries_; }
  int capacity() const { return capacity_; }

 private:
  int capacity_;
  QStringList entries_;
};

// The menu text of entry `index` (0-based): "&1 /path/to/file.png".
QString RecentFileMenuText(int index, const QString& path);

}  // namespace demo
