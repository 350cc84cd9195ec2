// SPDX-License-Identifier: Apache-2.0
#include "ctarnel_doc.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "command_ids.h"
#include "ctarnel_view.h"
#include "message_box.h"
#include "strings.h"
#include "user_prompts.h"
#include "wait_cursor.h"

bool CTarnelDoc::OnOpenDocument(const QString& path, demo::UserPrompts& prompts,
                                QWidget* messageParent) {
  // The state is reset before anything is read, so a failed open leaves the document with no page
  // and page 0 current.
  pages_.clear();
  currentPage_ = 0;
  // The file is opened only to check that it can be read; it closes at the end of this statement,
  // and the image layer reads the path itself.
  if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
    prompts.ShowMessage(messageParent,
                        demo::AboutFile(path, QString::fromUtf8(demo::kFailedToOpen)));
    return false;
  }

  imagekit::PagesResult loaded;
  std::string damage;
  {
    // The wait cursor's scope ends at the closing brace, before any of the message boxes below is
    // shown.
    const demo::WaitCursor wait;
    const std::string localPath = QFile::encodeName(path).toStdString();
    const std::string extension = imagekit::ExtensionOf(localPath);
    // No message is shown here, unlike the other failures.
    if (extension.empty()) return false;
    const imagekit::Format format = imagekit::FormatFromExtension(extension);
    loaded = imagekit::LoadPages(localPath, format);
    if (!loaded.ok()) {
      // A page that did not decode whole still opens, with its missing rows
      // white and the reason the strict reading gave: the program shows
      // what could be read and says what could not.
      imagekit::LoadOptions options;
      options.acceptPartialPages = true;
      imagekit::PagesResult partial = imagekit::LoadPages(localPath, format, options);
      if (partial.ok()) {
        // The strict reading's reason is kept for the warning. If the partial reading also fails,
        // `loaded` still holds the strict error, and that is what the check below reports.
        damage = std::move(loaded.error);
        loaded = std::move(partial);
      }
    }
  }
  if (!loaded.ok()) {
    prompts.ShowMessage(messageParent, demo::AboutFile(path, QString::fromStdString(loaded.error)));
    return false;
  }
  if (!damage.empty()) {
    prompts.ShowMessage(
        messageParent,
        demo::AboutFile(path, demo::PartialPageWarning(QString::fromStdString(damage))));
  }
  // SetPages makes page 0 current, bumps the serial and emits the signals. The views are told only
  // after that, first with the new-image hint and then with 0.
  SetPages(std::move(loaded.pages));
  UpdateAllViews(demo::kHintNewImage);
  UpdateAllViews(0);
  return true;
}

void CTarnelDoc::SetImage(imagekit::Image image) {
  std::vector<imagekit::Image> pages;
  pages.push_back(std::move(image));
  SetPages(std::move(pages));
}

void CTarnelDoc::SetPages(std::vector<imagekit::Image> pages) {
  pages_ = std::move(pages);
  currentPage_ = 0;
  // A new serial tells each view that its cached rendering is stale, even when the new page has
  // the same size.
  ++imageSerial_;
  emit imageChanged();
  emit pageChanged();
}

bool CTarnelDoc::SetCurrentPage(int page) {
  if (page < 0 || page >= pageCount()) return false;
  // Asking for the page already shown succeeds without signals or view updates.
  if (page == currentPage_) return true;
  currentPage_ = page;
  ++imageSerial_;
  emit pageChanged();
  // Unlike SetPages, this tells the views itself, with the new-page hint.
  UpdateAllViews(demo::kHintNewPage);
  return true;
}

void CTarnelDoc::SetTitle(const QString& title) {
  title_ = title;
  emit titleChanged();
}

void CTarnelDoc::SetPathName(const QString& path) {
  // The stored path is absolute, while the title is the file name of the path as given.
  pathName_ = QFileInfo(path).absoluteFilePath();
  // SetSavedPathName relies on this reset happening first and then sets the flag afterwards.
  savedByProgram_ = false;
  SetTitle(QFileInfo(path).fileName());
}

void CTarnelDoc::SetSavedPathName(const QString& path) {
  SetPathName(path);
  savedByProgram_ = true;
}

void CTarnelDoc::SetModified(bool modified) {
  if (modified_ == modified) return;
  modified_ = modified;
  emit modifiedChanged();
}

void CTarnelDoc::SetFindings(demo::RemovalFindings findings) {
  // This replaces any earlier findings, so a pointer obtained from findings() before this call no
  // longer points to live findings.
  findings_ = std::make_unique<const demo::RemovalFindings>(std::move(findings));
}

void CTarnelDoc::AddView(CTarnelView* view) {
  views_.push_back(view);
  emit viewsChanged();
}

void CTarnelDoc::RemoveView(CTarnelView* view) {
  // Erase-remove drops every copy of `view`; a view that is not in the list changes nothing, but
  // the signals still fire.
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  emit viewsChanged();
  if (views_.empty()) emit lastViewRemoved(this);
}

void CTarnelDoc::UpdateAllViews(int hint) {
  // The loop runs over a copy, so RemoveView erasing from views_ during an OnUpdate cannot disturb
  // the iteration.
  const std::vector<CTarnelView*> views = views_;  // a view may close while updating
  for (CTarnelView* view : views) view->OnUpdate(hint);
}
