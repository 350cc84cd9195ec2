// CTarnelDoc: a document that holds one image, read from a file or made by a
// command. Its views are told about every new image through UpdateAllViews.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include "imagekit/imagekit.h"

class QWidget;
class CTarnelView;

namespace demo {
class UserPrompts;
}

class CTarnelDoc : public QObject {
  Q_OBJECT
 public:
  CTarnelDoc() = default;

  // Reads the image of `path`. The format is looked up from the lower-cased
  // extension and the image layer falls back to detection from the content.
  // A path without an extension fails without a message; a file that cannot
  // be read or decoded fails with a message box giving the reason. The views
  // get hint 1025 and then hint 0 on success.
  bool OnOpenDocument(const QString& path, demo::UserPrompts& prompts, QWidget* messageParent);

  bool HasImage() const { return image_.has_value(); }
  // The image; only while HasImage().
  const imagekit::Image& image() const { return *image_; }
  // The image as a QImage for drawing and printing; null while there is none.
  const QImage& displayImage() const { return displayImage_; }
  // Takes `image` as the document's image. The views are not told: the
  // caller sends the hint that fits.
  void SetImage(imagekit::Image image);

  const QString& title() const { return title_; }
  void SetTitle(const QString& title);
  // The file the document was read from or last saved to; empty when none.
  const QString& pathName() const { return pathName_; }
  // Sets the path and takes its file name as the title.
  void SetPathName(const QString& path);

  const std::vector<CTarnelView*>& views() const { return views_; }
  void AddView(CTarnelView* view);
  // Emits lastViewRemoved when the document has no view left.
  void RemoveView(CTarnelView* view);
  // Calls OnUpdate(hint) on every view.
  void UpdateAllViews(int hint);

 signals:
  void titleChanged();
  void imageChanged();
  void viewsChanged();
  void lastViewRemoved(CTarnelDoc* document);

 private:
  std::optional<imagekit::Image> image_;
  QImage displayImage_;
  QString title_;
  QString pathName_;
  std::vector<CTarnelView*> views_;
};
