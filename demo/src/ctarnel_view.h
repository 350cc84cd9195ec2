// CTarnelView: shows its document's image at natural size at the top left of
// a scrolling area over a grey diagonal-cross hatch that moves with the
// image, fits its child frame to a newly arrived image, and prints the image
// scaled from its resolution to the printer's.
#pragma once

#include <QAbstractScrollArea>
#include <QBrush>
#include <QPixmap>
#include <QPointer>

class CTarnelDoc;
class CChildFrame;
class QPainter;
class QPrinter;

namespace demo {
class UserPrompts;
}

class CTarnelView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  CTarnelView(CTarnelDoc& document, demo::UserPrompts& prompts, QWidget* parent = nullptr);
  ~CTarnelView() override;

  CTarnelDoc& document() const { return *document_; }

  // Reacts to a change of the document. Hint 1025 (a new image) sets the
  // scroll sizes to the image, keeps the relative scroll position and fits
  // the child frame; any other hint only sets the scroll sizes. Without an
  // image nothing changes but the repaint.
  void OnUpdate(int hint);
  void OnInitialUpdate() { OnUpdate(0); }

  // The scrollable size (the image's size once one has arrived) and the
  // current scroll position.
  QSize totalSize() const { return totalSize_; }
  QPoint scrollPosition() const;
  void SetScrollPosition(QPoint position);

  // Draws the image on a printer-like device with `dpiX` x `dpiY` pixels per
  // inch, into the print rectangle. A 1-bit image that is scaled down is
  // averaged so that its thin lines stay visible as grey.
  void DrawForPrint(QPainter& painter, int dpiX, int dpiY) const;
  // Prints to a printer that is already set up.
  void PrintTo(QPrinter& printer) const;

  // The print commands: with the print dialog, straight to the default
  // printer, and as a preview.
  void OnFilePrint();
  void OnFilePrintDirect();
  void OnFilePrintPreview();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void SetScrollSizes(QSize total);
  void UpdateScrollBars();
  void FitChildFrame();
  void PaintScene(QPainter& painter, const QRect& area) const;
  const QPixmap& ScreenImage() const;

  CTarnelDoc* document_;
  demo::UserPrompts& prompts_;
  QBrush hatch_;
  QSize totalSize_{0, 0};
  mutable QPixmap screenImage_;  // the document's image prepared for the screen
  mutable qint64 screenImageKey_ = 0;
};
