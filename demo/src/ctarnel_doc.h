/* SPDX-License-Identifier: Apache-2.0 */
// CTarnelDoc: a document that holds one image, read from a file or made by a
// command; a multi-page file gives it one image per page, of which one, the
// current page, is shown and used by the commands. Its views are told about
// every new image through UpdateAllViews.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "imagekit/imagekit.h"
#include "removal_run.h"

class QWidget;
class CTarnelView;

namespace demo {
class UserPrompts;
}

class CTarnelDoc : public QObject {
  Q_OBJECT
 public:
  CTarnelDoc() = default;

  // Reads the image of `path`, every page of it. The format is looked up
  // from the lower-cased extension and the image layer falls back to
  // detection from the content. A path without an extension fails without a
  // message; a file that cannot be read or decoded fails with a message box
  // that names the file and gives the reason. A file whose pages did not all
  // decode whole (cut short or damaged) opens with a warning that says so,
  // the missing rows white. The views get hint 1025 and then hint 0 on
  // success.
  bool OnOpenDocument(const QString& path, demo::UserPrompts& prompts, QWidget* messageParent);

  bool HasImage() const { return !pages_.empty(); }
  // The image of the current page; only while HasImage().
  const imagekit::Image& image() const { return pages_[static_cast<std::size_t>(currentPage_)]; }
  // Takes `image` as the document's only page. The views are not told: the
  // caller sends the hint that fits.
  void SetImage(imagekit::Image image);
  // Takes `pages` (at least one) with the first as the current page; the
  // views are not told.
  void SetPages(std::vector<imagekit::Image> pages);
  const std::vector<imagekit::Image>& pages() const { return pages_; }

  // Changes whenever the image shown changes (a new image or another page).
  quint64 imageSerial() const { return imageSerial_; }

  int pageCount() const { return static_cast<int>(pages_.size()); }
  int currentPage() const { return currentPage_; }  // 0-based
  // Shows page `page` (0-based) in every view, scrolled to its top; false
  // when there is no such page.
  bool SetCurrentPage(int page);

  const QString& title() const { return title_; }
  void SetTitle(const QString& title);
  // The file the document was read from or last saved to; empty when none.
  const QString& pathName() const { return pathName_; }
  // Sets the path of the file the document was read from and takes its
  // file name as the title.
  void SetPathName(const QString& path);
  // Sets the path of the file the document's image was just written to.
  void SetSavedPathName(const QString& path);
  // True when Save may write to pathName(): only a file that this program
  // wrote from the document. A file the document was read from is never
  // written over by Save, since writing it anew could lose pages or
  // quality that the document does not hold.
  bool SavesInPlace() const { return savedByProgram_ && !pathName_.isEmpty(); }

  // A document made by a command holds an image that no file has: it is
  // modified until all of its pages are saved, and closing it asks first.
  bool IsModified() const { return modified_; }
  void SetModified(bool modified);

  // Where a document made by a command came from: the file it derives
  // from (empty when the source had none), the source's title, and the
  // word its Save As name gets ("clean" for NAME.clean.tif).
  struct Origin {
    QString sourcePath;
    QString sourceTitle;
    QString suffix;
  };
  const Origin& origin() const { return origin_; }
  void SetOrigin(Origin origin) { origin_ = std::move(origin); }

  // What Remove Boxes found on the source of this document, when it made it.
  const demo::RemovalFindings* findings() const { return findings_.get(); }
  void SetFindings(demo::RemovalFindings findings);

  const std::vector<CTarnelView*>& views() const { return views_; }
  void AddView(CTarnelView* view);
  // Emits lastViewRemoved when the document has no view left.
  void RemoveView(CTarnelView* view);
  // Calls OnUpdate(hint) on every view.
  void UpdateAllViews(int hint);

 signals:
  void titleChanged();
  void imageChanged();
  void pageChanged();
  void modifiedChanged();
  void viewsChanged();
  void lastViewRemoved(CTarnelDoc* document);

 private:
  std::vector<imagekit::Image> pages_;
  int currentPage_ = 0;
  quint64 imageSerial_ = 0;
  QString title_;
  QString pathName_;
  bool savedByProgram_ = false;
  bool modified_ = false;
  Origin origin_;
  std::unique_ptr<const demo::RemovalFindings> findings_;
  std::vector<CTarnelView*> views_;
};
