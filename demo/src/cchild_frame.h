/* SPDX-License-Identifier: Apache-2.0 */
// CChildFrame: the MDI child window around one CTarnelView. Its caption is
// the document's title, numbered ("title:2") when the document has several
// windows, with the page shown ("(page 2 of 3)") when it has several pages.
#pragma once

#include <QMdiSubWindow>
#include <functional>

class CTarnelDoc;
class CTarnelView;

namespace demo {
class UserPrompts;
}

class CChildFrame : public QMdiSubWindow {
  Q_OBJECT
 public:
  CChildFrame(CTarnelDoc& document, demo::UserPrompts& prompts, QWidget* parent = nullptr);
  ~CChildFrame() override;

  CTarnelView* view() const { return view_; }
  // Sets the caption from the document's title and this window's number
  // among the document's windows.
  void UpdateCaption();
  // Asked when the document's last window is about to close: false keeps
  // it open (the user cancelled the question about unsaved changes).
  void SetCloseGuard(std::function<bool(CTarnelDoc&)> guard) { closeGuard_ = std::move(guard); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CTarnelView* view_;  // owned by this window as its widget
  std::function<bool(CTarnelDoc&)> closeGuard_;
};
