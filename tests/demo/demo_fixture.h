/* SPDX-License-Identifier: Apache-2.0 */
// Shared pieces of the demo tests: drawn images, files written from them, a
// scripted stand-in for the dialogs, and an application started for one test.
#pragma once

#include <QDir>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "ctarnel_app.h"
#include "imagekit/imagekit.h"
#include "user_prompts.h"

namespace demo_test {

// The answers the dialogs give and what they were shown.
struct PromptScript {
  QString fileToOpen;
  QString fileToSave;
  int saveFilter = -1;          // the filter the save dialog reports as selected
  QStringList saveSuggestions;  // what the save dialog was asked to propose
  bool replaceAnswer = false;
  QStringList replaceQuestions;  // the files the user was asked to replace
  bool dropPagesAnswer = false;
  QStringList dropPagesQuestions;  // "FILE: page N of M" for each question asked
  demo::SaveChangesAnswer saveChangesAnswer = demo::SaveChangesAnswer::kDiscard;
  QStringList saveChangesQuestions;  // the titles of the documents asked about
  int pageSetUps = 0;
  bool acceptPrinter = false;
  QStringList messages;
  int aboutShown = 0;
  int previewsShown = 0;
  int printerSetUps = 0;
};

class ScriptedPrompts final : public demo::UserPrompts {
 public:
  explicit ScriptedPrompts(PromptScript& script) : script_(script) {}
  QString ChooseFileToOpen(QWidget*) override { return script_.fileToOpen; }
  demo::SaveTarget ChooseFileToSave(QWidget*, const QString& suggestion) override {
    script_.saveSuggestions << suggestion;
    return {script_.fileToSave, script_.saveFilter};
  }
  bool ConfirmReplace(QWidget*, const QString& path) override {
    script_.replaceQuestions << path;
    return script_.replaceAnswer;
  }
  bool ConfirmDropPages(QWidget*, const QString& path, int page, int pageCount) override {
    script_.dropPagesQuestions
        << QStringLiteral("%1: page %2 of %3").arg(path).arg(page).arg(pageCount);
    return script_.dropPagesAnswer;
  }
  demo::SaveChangesAnswer AskSaveChanges(QWidget*, const QString& title) override {
    script_.saveChangesQuestions << title;
    return script_.saveChangesAnswer;
  }
  void ShowMessage(QWidget*, const QString& text) override { script_.messages << text; }
  bool SetUpPage(QWidget*, QPrinter&) override {
    ++script_.pageSetUps;
    return true;
  }
  bool SetUpPrinter(QWidget*, QPrinter&) override {
    ++script_.printerSetUps;
    return script_.acceptPrinter;
  }
  void ShowPrintPreview(QWidget*, QPrinter& printer,
                        const std::function<void(QPrinter*)>& paint) override {
    ++script_.previewsShown;
    paint(&printer);
  }
  void ShowAbout(QWidget*) override { ++script_.aboutShown; }

 private:
  PromptScript& script_;
};

// A 1-bit image with palette index 0 black and index 1 white, all white.
imagekit::Image WhiteMonoImage(int width, int height);
// Ink (palette index 0) on a rectangle of a 1-bit image made above.
void FillInk(imagekit::Image& image, int left, int top, int width, int height);
// A form: two rows of boxes (top and bottom lines joined by walls) with a few
// written strokes, some crossing the lines. 1 bit, index 0 black.
imagekit::Image FormImage();
// A 24-bit image of `width` x `height` whose colours vary over the image.
imagekit::Image ColourImage(int width, int height);
// An 8-bit grey image.
imagekit::Image GreyImage(int width, int height);

// Three 1-bit pages of different sizes, each with ink in its own place:
// page n has a block of ink at (10 + 20n, 10).
std::vector<imagekit::Image> ThreePages();

bool IsInk(const imagekit::Image& image, int x, int y);

// An application with its own settings, started for one test.
class AppUnderTest {
 public:
  AppUnderTest();
  ~AppUnderTest();
  AppUnderTest(const AppUnderTest&) = delete;
  AppUnderTest& operator=(const AppUnderTest&) = delete;

  bool Start(const QStringList& arguments = {});
  CTarnelApp& app() { return *app_; }
  CMainFrame& frame();
  PromptScript& script() { return script_; }

 private:
  PromptScript script_;
  std::unique_ptr<CTarnelApp> app_;
};

// The settings the demo keeps, under its organization and application names.
class DemoSettings : public QSettings {
 public:
  DemoSettings() : QSettings("Local AppWizard-Generated Applications", "Dunmere DEMO") {}
};

// Forgets every setting but the last zoom chosen, which becomes `zoom`
// ("1/1": Actual Size).
void KeepOnlyTheZoom(const QString& zoom);

// Lets queued calls and deferred deletions run.
void Settle();

// A folder for the files of one test.
class TestFiles {
 public:
  QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
  // Writes `image` in `format` to `name`; the path.
  QString Write(const QString& name, const imagekit::Image& image,
                imagekit::OutputFormat format) const;
  QString WriteBytes(const QString& name, const QByteArray& bytes) const;
  // Writes `pages` as one multi-page file; the path.
  QString WritePages(const QString& name, const std::vector<imagekit::Image>& pages,
                     imagekit::OutputFormat format) const;
  QByteArray Read(const QString& name) const;
  // The names of the files in the folder.
  QStringList Names() const;

 private:
  QTemporaryDir dir_;
};

}  // namespace demo_test
