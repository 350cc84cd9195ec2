#include "user_prompts.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "about_dialog.h"
#include "file_dialogs.h"
#include "file_filters.h"
#include "strings.h"

namespace demo {

QString DialogPrompts::ChooseFileToOpen(QWidget* parent) {
  const auto dialog = MakeOpenImageDialog(parent);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().constFirst();
}

QString DialogPrompts::ChooseFileToSave(QWidget* parent, const QString& suggestion) {
  const auto dialog = MakeSaveImageDialog(parent, suggestion);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  const qsizetype filterIndex = dialog->nameFilters().indexOf(dialog->selectedNameFilter());
  const auto& filters = SaveFilters();
  const QString chosen = dialog->selectedFiles().constFirst();
  if (filterIndex < 0 || static_cast<std::size_t>(filterIndex) >= filters.size()) return chosen;
  return WithDefaultExtension(chosen, filters[static_cast<std::size_t>(filterIndex)]);
}

void DialogPrompts::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok,
                  parent);
  box.exec();
}

bool DialogPrompts::SetUpPrinter(QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

void DialogPrompts::ShowPrintPreview(QWidget* parent, QPrinter& printer,
                                     const std::function<void(QPrinter*)>& paint) {
  QPrintPreviewDialog dialog(&printer, parent);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
  dialog.exec();
}

void DialogPrompts::ShowAbout(QWidget* parent) {
  AboutDialog dialog(parent);
  dialog.exec();
}

}  // namespace demo
