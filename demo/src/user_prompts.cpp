// SPDX-License-Identifier: Apache-2.0
#include "user_prompts.h"

#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "about_dialog.h"
#include "file_dialogs.h"
#include "file_filters.h"
#include "message_box.h"
#include "strings.h"

namespace demo {

QString DialogPrompts::ChooseFileToOpen(QWidget* parent) {
  const auto dialog = MakeOpenImageDialog(parent);
  // Both a cancelled dialog and one that returns no selection give the empty string, and only the
  // first selected file is taken.
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().constFirst();
}

SaveTarget DialogPrompts::ChooseFileToSave(QWidget* parent, const QString& suggestion) {
  const auto dialog = MakeSaveImageDialog(parent, suggestion);
  // On cancel the default SaveTarget comes back, with an empty path and filterIndex -1.
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  // SelectedFilterIndex turns the chosen name filter into its position in SaveFilters().
  return {dialog->selectedFiles().constFirst(),
          SelectedFilterIndex(dialog->selectedNameFilter(), SaveFilters())};
}

bool DialogPrompts::ConfirmReplace(QWidget* parent, const QString& path) {
  const auto box = MakeMessageBox(QMessageBox::Question, ReplaceQuestion(path),
                                  QMessageBox::Yes | QMessageBox::No, parent);
  // No is the default so that pressing Enter does not overwrite the file.
  box->setDefaultButton(QMessageBox::No);
  return box->exec() == QMessageBox::Yes;
}

bool DialogPrompts::ConfirmDropPages(QWidget* parent, const QString& path, int page,
                                     int pageCount) {
  const auto box = MakeMessageBox(QMessageBox::Warning, DropPagesQuestion(path, page, pageCount),
                                  QMessageBox::Yes | QMessageBox::No, parent);
  // No is the default here too, so that pressing Enter does not save just the one page and lose
  // the others.
  box->setDefaultButton(QMessageBox::No);
  return box->exec() == QMessageBox::Yes;
}

SaveChangesAnswer DialogPrompts::AskSaveChanges(QWidget* parent, const QString& title) {
  const auto box =
      MakeMessageBox(QMessageBox::Question, SaveChangesQuestion(title),
                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box->setDefaultButton(QMessageBox::Save);
  // Any result other than Save or Discard, such as Escape or closing the box, counts as Cancel.
  switch (box->exec()) {
    case QMessageBox::Save:
      return SaveChangesAnswer::kSave;
    case QMessageBox::Discard:
      return SaveChangesAnswer::kDiscard;
    default:
      return SaveChangesAnswer::kCancel;
  }
}

void DialogPrompts::ShowMessage(QWidget* parent, const QString& text) {
  // The box lives only until this statement ends, once exec has returned.
  MakeMessageBox(QMessageBox::Warning, text, QMessageBox::Ok, parent)->exec();
}

bool DialogPrompts::SetUpPrinter(QWidget* parent, QPrinter& printer) {
  // The dialog edits the caller's printer directly, so the choices stay in it for the job that
  // follows.
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool DialogPrompts::SetUpPage(QWidget* parent, QPrinter& printer) {
  QPageSetupDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

void DialogPrompts::ShowPrintPreview(QWidget* parent, QPrinter& printer,
                                     const std::function<void(QPrinter*)>& paint) {
  QPrintPreviewDialog dialog(&printer, parent);
  // With the dialog as the connection's context, `paint` runs on each repaint the preview asks
  // for, and the connection goes away with the dialog when this function returns.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
  dialog.exec();
}

void DialogPrompts::ShowAbout(QWidget* parent) {
  // The dialog is on the stack and is destroyed once exec returns.
  AboutDialog dialog(parent);
  dialog.exec();
}

}  // namespace demo
