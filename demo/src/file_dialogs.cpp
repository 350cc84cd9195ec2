#include "file_dialogs.h"

#include "file_filters.h"
#include "strings.h"

namespace demo {

std::unique_ptr<QFileDialog> MakeOpenImageDialog(QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8(kOpenDialogTitle));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  dialog->setNameFilters(DialogNameFilters(OpenFilters()));
  return dialog;
}

std::unique_ptr<QFileDialog> MakeSaveImageDialog(QWidget* parent, const QString& suggestion) {
  auto dialog = std::make_unique<QFileDialog>(parent);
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
