/* SPDX-License-Identifier: Apache-2.0 */
// CTarnelView: shows its document's image at the top left of a scrolling
// area over a grey diagonal-cross hatch that moves with the image, at a
// zoom that is a setting of the view (a new view takes the one the user
// chose last, Fit Page at first), fits its child frame to a newly arrived
// image, and prints the image scaled from its resolution to the printer's.
// It draws only the part of the image in sight, straight from the
// document's pixels, and, when asked, what Remove Boxes found over it.
#pragma once

#include <QAbstractScrollArea>
#include <QBrush>
#include <QImage>

#include "zoom.h"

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
  // the child frame; hint 1026 (another page) sets the scroll sizes and
  // goes to the page's top; any other hint only sets the scroll sizes.
  // Without an image nothing changes but the repaint.
  void OnUpdate(int hint);
  void OnInitialUpdate() { OnUpdate(0); }

  // The scrollable size (the image's size at the current zoom once one has
  // arrived) and the current scroll position, in view pixels.
  QSize totalSize() const { return totalSize_; }
  QPoint scrollPosition() const;
  void SetScrollPosition(QPoint position);

  // Zoom. The fit modes follow the view's size; zooming in or out, or to
  // 100 %, sets a fixed ratio and keeps the image point under `anchor` (a
  // viewport point; the viewport's centre by default) in place.
  demo::ZoomRatio zoom() const { return zoom_; }
  demo::ZoomMode zoomMode() const { return zoomMode_; }
  void ZoomIn();
  void ZoomOut();
  void ZoomToActualSize();
  void ZoomToFitPage();
  void ZoomToFitWidth();
  void SetFixedZoom(demo::ZoomRatio zoom, QPoint anchor);
  // The viewport point at which image pixel `imagePoint`'s top-left corner
  // is drawn.
  QPoint ViewPointOf(QPoint imagePoint) const;

  // Draws the image on a printer-like device with `dpiX` x `dpiY` pixels per
  // inch, into the print rectangle, fitted into `printable` (the printable
  // area's size; empty: the device's size) when larger. On a printer a
  // 1-bit page goes to the device as 1 bit; on a raster device a 1-bit
  // image that is scaled down is averaged so that its thin lines stay
  // visible as grey.
  void DrawForPrint(QPainter& painter, int dpiX, int dpiY, QSize printable = QSize()) const;
  // Prints to a printer that is already set up.
  void PrintTo(QPrinter& printer) const;

  // The print commands on `printer` (the program's, which keeps what Print
  // Setup chose): with the print dialog, straight to the printer, and as a
  // preview.
  void OnFilePrint(QPrinter& printer);
  void OnFilePrintDirect(QPrinter& printer);
  void OnFilePrintPreview(QPrinter& printer);

  // Whether the rows, cells and erased pixels that Remove Boxes found are
  // drawn over a result's page.
  bool showsFoundRows() const { return showFoundRows_; }
  void SetShowFoundRows(bool show);

 signals:
  void zoomChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  // Page Down scrolls within the page and turns to the next page's top only
  // from the page's bottom; Page Up likewise, to the previous page's bottom.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QSize ImageSize() const;
  QSize BarExtent() const;
  // Recomputes a fitting zoom, the total size and the scroll bars.
  void UpdateLayout();
  void SetZoom(demo::ZoomMode mode, demo::ZoomRatio zoom, QPoint anchor);
  void FitChildFrame();
  void PaintScene(QPainter& painter, const QRect& area) const;
  void PaintFindings(QPainter& painter, const QRect& inSight) const;
  void RememberZoom() const;
  // The part of the image in sight, drawn at the current zoom; kept until
  // the image, the zoom or the part in sight changes.
  const QImage& VisibleImage(const QRect& visible) const;

  CTarnelDoc* document_;
  demo::UserPrompts& prompts_;
  QBrush hatch_;
  QSize totalSize_{0, 0};
  demo::ZoomMode zoomMode_ = demo::ZoomMode::kFixed;
  demo::ZoomRatio zoom_;
  bool layingOut_ = false;
  bool showFoundRows_ = false;
  struct RenderedPart {
    QImage pixels;
    QRect area;
    demo::ZoomRatio zoom;
    quint64 imageSerial = 0;
  };
  mutable RenderedPart rendered_;
};
