// Every modal exchange with the user goes through this interface: the file
// dialogs, message boxes, the print dialog, print preview and the About box.
// The program uses DialogPrompts; tests put a scripted stand-in in its place.
#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace demo {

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
  // A message box with the application title as caption and an OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // Lets the user set up `printer`; false when the job is cancelled.
  virtual bool SetUpPrinter(QWidget* parent, QPrinter& printer) = 0;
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
  void ShowMessage(QWidget* parent, const QString& text) override;
  bool SetUpPrinter(QWidget* parent, QPrinter& printer) override;
  void ShowPrintPreview(QWidget* parent, QPrinter& printer,
                        const std::function<void(QPrinter*)>& paint) override;
  void ShowAbout(QWidget* parent) override;
};

}  // namespace demo
