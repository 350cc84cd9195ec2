/* SPDX-License-Identifier: Apache-2.0 */
// Every modal exchange with the user goes through this interface: the file
// dialogs, message boxes, the print dialog, print preview and the About box.
// The program uses DialogPrompts; tests put a scripted stand-in in its place.
#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace demo {

// The answer to "Save changes?".
enum class SaveChangesAnswer { kSave, kDiscard, kCancel };

// Where the user chose to save.
struct SaveTarget {
  QString path;
  int filterIndex = -1;
};

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;

  // The file to open, or an empty string when the user cancels.
  virtual QString ChooseFileToOpen(QWidget* parent) = 0;
  // The file to save to, with the save filter that was selected (an index
  // into SaveFilters(), or -1); an empty path when the user cancels.
  // `suggestion` is the proposed path; its extension picks the filter that
  // is selected at first.
  virtual SaveTarget ChooseFileToSave(QWidget* parent, const QString& suggestion) = 0;
  // Asks whether the existing file `path` may be replaced.
  virtual bool ConfirmReplace(QWidget* parent, const QString& path) = 0;
  // Asks whether only page `page` (1-based) of a document of `pageCount`
  // pages may be saved to `path`, whose format holds one page.
  virtual bool ConfirmDropPages(QWidget* parent, const QString& path, int page, int pageCount) = 0;
  // Asks whether the modified document `title` is to be saved before it
  // closes.
  virtual SaveChangesAnswer AskSaveChanges(QWidget* parent, const QString& title) = 0;
  // A message box with the application title as caption and an OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // Lets the user set up `printer`; false when the job is cancelled.
  virtual bool SetUpPrinter(QWidget* parent, QPrinter& printer) = 0;
  // Print Setup: lets the user choose the printer, the paper and its
  // orientation for later print jobs; false when cancelled.
  virtual bool SetUpPage(QWidget* parent, QPrinter& printer) = 0;
  // Shows a preview of what `paint` draws on `printer`.
  virtual void ShowPrintPreview(QWidget* parent, QPrinter& printer,
                                const std::function<void(QPrinter*)>& paint) = 0;
  virtual void ShowAbout(QWidget* parent) = 0;
};

// The real dialogs.
class DialogPrompts final : public UserPrompts {
 public:
  QString ChooseFileToOpen(QWidget* parent) override;
  SaveTarget ChooseFileToSave(QWidget* parent, const QString& suggestion) override;
  bool ConfirmReplace(QWidget* parent, const QString& path) override;
  bool ConfirmDropPages(QWidget* parent, const QString& path, int page, int pageCount) override;
  SaveChangesAnswer AskSaveChanges(QWidget* parent, const QString& title) override;
  void ShowMessage(QWidget* parent, const QString& text) override;
  bool SetUpPrinter(QWidget* parent, QPrinter& printer) override;
  bool SetUpPage(QWidget* parent, QPrinter& printer) override;
  void ShowPrintPreview(QWidget* parent, QPrinter& printer,
                        const std::function<void(QPrinter*)>& paint) override;
  void ShowAbout(QWidget* parent) override;
};

}  // namespace demo
