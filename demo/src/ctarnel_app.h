/* SPDX-License-Identifier: Apache-2.0 */
// CTarnelApp: the application. It starts the program, keeps the open
// documents and the recent-file list, and makes documents with their child
// frames and views, for files and for the results of the two image commands.
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

#include "imagekit/imagekit.h"
#include "recent_file_list.h"

class CChildFrame;
class CMainFrame;
class CTarnelDoc;

namespace demo {
class UserPrompts;
}

class CTarnelApp : public QObject {
  Q_OBJECT
 public:
  explicit CTarnelApp(std::unique_ptr<demo::UserPrompts> prompts);
  ~CTarnelApp() override;

  // Start-up: loads the recent-file list, creates and shows the main frame,
  // and opens every file named by the arguments (without the program's
  // name), in order. A file that cannot be opened is reported in a message
  // and the others still open. False only when the main frame cannot be
  // made.
  bool InitInstance(const QStringList& arguments);

  CMainFrame* mainFrame() const { return mainFrame_.get(); }
  demo::UserPrompts& prompts() const { return *prompts_; }
  const demo::RecentFileList& recentFiles() const { return recentFiles_; }
  const std::vector<std::unique_ptr<CTarnelDoc>>& documents() const { return documents_; }

  // Opens `path` as a new document with its own window and adds it to the
  // recent-file list; a file that is already open gets its window
  // activated. Null when the file cannot be opened.
  CTarnelDoc* OpenDocumentFile(const QString& path);
  // A new, untitled document without an image, in a visible window.
  CTarnelDoc* OpenNewDocument();
  // One more window (child frame with a view) for `document`, shown.
  CChildFrame* CreateNewFrame(CTarnelDoc& document);
  // Saves the document's image to `path` in the format of its extension;
  // shows the reason in a message box when it fails. A format that holds
  // one page gets the current page of a document of several (the caller has
  // asked first); the document then keeps its name, as that file is not all
  // of it. True when the file was written.
  bool SaveDocument(CTarnelDoc& document, const QString& path);

  // Asks whether the modified `document` is to be saved before it closes
  // and saves it when the user says so. True when it may close.
  bool ConfirmClose(CTarnelDoc& document);
  // The same for every modified document, before the program ends.
  bool ConfirmExit();

  // Commands. Save and Save As answer whether every page of the document
  // was written.
  void OnFileNew();
  void OnFileOpen();
  void OnFileClose();
  bool OnFileSave();
  bool OnFileSaveAs();
  void OnOpenRecentFile(int index);
  void OnWindowNew();
  void OnDecreaseColorDepth();
  void OnRemoveBoxes();
  // Edit > Copy: the page shown, to the clipboard.
  void OnEditCopy();
  // Shows the next or previous page of the active document.
  void OnNextPage();
  void OnPreviousPage();

 private:
  CTarnelDoc& AddDocument();
  CChildFrame* MakeFrame(CTarnelDoc& document);
  void ReleaseDocument(CTarnelDoc* document);
  void AddToRecentFiles(const QString& path);
  void RefreshUserInterfaceLater();
  void ShowMainFrame();
  bool SaveDocumentAs(CTarnelDoc& document);
  // Makes a document of the result of a command on `source`, titled after
  // the source and its page ("form.png, page 2 - boxes removed").
  CTarnelDoc* OpenResultDocument(const CTarnelDoc& source, imagekit::Image image, const char* what,
                                 const char* suffix);

  std::unique_ptr<demo::UserPrompts> prompts_;
  demo::RecentFileList recentFiles_;
  int untitledCount_ = 0;
  std::vector<std::unique_ptr<CTarnelDoc>> documents_;
  // Declared last: its windows go before the documents they show.
  std::unique_ptr<CMainFrame> mainFrame_;
};
