// SPDX-License-Identifier: Apache-2.0
#include "file_dialogs.h"

#include <QHeaderView>
#include <QTreeView>

#include "file_filters.h"
#include "strings.h"

namespace demo {

namespace {

// The dialog opens large enough for its detail columns, with the name
// column taking what the size, type and date columns leave.
constexpr QSize kDialogSize(860, 520);

void ShowWholeColumns(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.resize(kDialogSize);
  if (auto* files = dialog.findChild<QTreeView*>("treeView")) {
    QHeaderView* header = files->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

}  // namespace

std::unique_ptr<QFileDialog> MakeOpenImageDialog(QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8(kOpenDialogTitle));
  ShowWholeColumns(*dialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  dialog->setNameFilters(DialogNameFilters(OpenFilters()));
  return dialog;
}

std::unique_ptr<QFileDialog> MakeSaveImageDialog(QWidget* parent, const QString& suggestion) {
  auto dialog = std::make_unique<QFileDialog>(parent);
  ShowWholeColumns(*dialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  // The program asks before it replaces a file, once the extension of the
  // selected filter has been added to the name.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList names = DialogNameFilters(SaveFilters());
  dialog->setNameFilters(names);
  const int suggested = FilterIndexForPath(suggestion, SaveFilters());
  if (suggested >= 0) dialog->selectNameFilter(names[suggested]);
  if (!suggestion.isEmpty()) dialog->selectFile(suggestion);
  return dialog;
}

}  // namespace demo
