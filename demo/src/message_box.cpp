// SPDX-License-Identifier: Apache-2.0
#include "message_box.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

#include "strings.h"

namespace demo {

namespace {

// Room for the window manager's buttons and borders beside the caption.
constexpr int kCaptionAllowance = 160;

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons, QWidget* parent) {
  const QString caption = QString::fromUtf8(kApplicationTitle);
  auto box = std::make_unique<QMessageBox>(icon, caption, text, buttons, parent);
  // A message box sizes itself to its text; a short text would leave the
  // caption too narrow to read, so a spacer across the whole box keeps it
  // wide enough.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    const int width = QFontMetrics(box->font()).horizontalAdvance(caption) * 2 + kCaptionAllowance;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

QString AboutFile(const QString& path, const QString& text) {
  return QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(path), text);
}

QString ReplaceQuestion(const QString& path) {
  return QStringLiteral("%1 already exists.\nDo you want to replace it?")
      .arg(QFileInfo(path).fileName());
}

QString PartialPageWarning(const QString& reason) {
  QString sentence = reason;
  if (!sentence.isEmpty()) sentence[0] = sentence[0].toUpper();
  if (!sentence.endsWith('.')) sentence += '.';
  return QStringLiteral("%1\n%2").arg(sentence, QString::fromUtf8(kPartialPageNote));
}

QString DropPagesQuestion(const QString& path, int page, int pageCount) {
  return QStringLiteral(
             "The document has %1 pages, but %2 holds only one: just page %3 would be saved, "
             "the other pages would not.\nSave page %3 alone? (A TIFF file keeps every page.)")
      .arg(pageCount)
      .arg(QFileInfo(path).fileName())
      .arg(page);
}

QString SaveChangesQuestion(const QString& title) {
  return QStringLiteral("Save changes to %1?").arg(title);
}

}  // namespace demo
