#include "ctarnel_doc.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "command_ids.h"
#include "ctarnel_view.h"
#include "image_conversion.h"
#include "strings.h"
#include "user_prompts.h"
#include "wait_cursor.h"

bool CTarnelDoc::OnOpenDocument(const QString& path, demo::UserPrompts& prompts,
                                QWidget* messageParent) {
  image_.reset();
  displayImage_ = QImage();
  if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
    prompts.ShowMessage(messageParent, QString::fromUtf8(demo::kFailedToOpen));
    return false;
  }

  imagekit::LoadResult loaded;
  {
    const demo::WaitCursor wait;
    const std::string localPath = QFile::encodeName(path).toStdString();
    const std::string extension = imagekit::ExtensionOf(localPath);
    if (extension.empty()) return false;
    loaded = imagekit::Load(localPath, imagekit::FormatFromExtension(extension));
  }
  if (!loaded.ok()) {
    prompts.ShowMessage(messageParent, QString::fromStdString(loaded.error));
    return false;
  }
  SetImage(std::move(loaded.image));
  UpdateAllViews(demo::kHintNewImage);
  UpdateAllViews(0);
  return true;
}

void CTarnelDoc::SetImage(imagekit::Image image) {
  displayImage_ = demo::ToQImage(image);
  image_ = std::move(image);
  emit imageChanged();
}

void CTarnelDoc::SetTitle(const QString& title) {
  title_ = title;
  emit titleChanged();
}

void CTarnelDoc::SetPathName(const QString& path) {
  pathName_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path).fileName());
}

void CTarnelDoc::AddView(CTarnelView* view) {
  views_.push_back(view);
  emit viewsChanged();
}

void CTarnelDoc::RemoveView(CTarnelView* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  emit viewsChanged();
  if (views_.empty()) emit lastViewRemoved(this);
}

void CTarnelDoc::UpdateAllViews(int hint) {
  const std::vector<CTarnelView*> views = views_;  // a view may close while updating
  for (CTarnelView* view : views) view->OnUpdate(hint);
}
