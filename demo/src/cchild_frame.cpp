// SPDX-License-Identifier: Apache-2.0
#include "cchild_frame.h"

#include <QCloseEvent>
#include <algorithm>

#include "ctarnel_doc.h"
#include "ctarnel_view.h"
#include "program_icons.h"

// The view is made without a parent; setWidget() reparents it to this window, and WA_DeleteOnClose
// deletes both when the window closes. Each of the three document signals recomputes the whole
// caption.
CChildFrame::CChildFrame(CTarnelDoc& document, demo::UserPrompts& prompts, QWidget* parent)
    : QMdiSubWindow(parent), view_(new CTarnelView(document, prompts)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(windowFlags() | Qt::WindowTitleHint);
  setWindowIcon(demo::ProgramIcon());
  setWidget(view_);
  connect(&document, &CTarnelDoc::titleChanged, this, &CChildFrame::UpdateCaption);
  connect(&document, &CTarnelDoc::viewsChanged, this, &CChildFrame::UpdateCaption);
  connect(&document, &CTarnelDoc::pageChanged, this, &CChildFrame::UpdateCaption);
  UpdateCaption();
}

CChildFrame::~CChildFrame() {
  // The view goes after this part of the object is gone; its leaving must not
  // call back into this window.
  disconnect(&view_->document(), nullptr, this, nullptr);
}

// For example, title scan.tif, with this view second of two and current page 1 (zero-based) of 3,
// gives "scan.tif:2 (page 2 of 3)". One view and one page give just "scan.tif".
void CChildFrame::UpdateCaption() {
  const CTarnelDoc& document = view_->document();
  const auto& views = document.views();
  QString caption = document.title();
  if (views.size() > 1) {
    const auto position = std::find(views.begin(), views.end(), view_) - views.begin();
    caption += QStringLiteral(":%1").arg(position + 1);
  }
  if (document.pageCount() > 1) {
    caption += QStringLiteral(" (page %1 of %2)")
                   .arg(document.currentPage() + 1)
                   .arg(document.pageCount());
  }
  setWindowTitle(caption);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  CTarnelDoc& document = view_->document();
  // The guard is asked only when this is the document's one remaining window. Closing any other
  // window, or closing with no guard set, goes straight to the default handling.
  const bool lastWindow = document.views().size() == 1;
  if (lastWindow && closeGuard_ && !closeGuard_(document)) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}
