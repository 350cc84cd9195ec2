// SPDX-License-Identifier: Apache-2.0
#include "ctarnel_view.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSettings>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "command_ids.h"
#include "ctarnel_doc.h"
#include "found_rows_overlay.h"
#include "image_conversion.h"
#include "image_renderer.h"
#include "strings.h"
#include "user_prompts.h"
#include "view_geometry.h"

using demo::ZoomMode;
using demo::ZoomRatio;

namespace {

const QColor kHatchColor(191, 191, 191);
constexpr int kHatchPeriod = 8;       // pixels; the pattern repeats every 8 pixels
constexpr int kLineStepDivisor = 10;  // a scroll-bar arrow moves a tenth of a page
constexpr int kPrintBandRows = 256;   // printer rows drawn at a time when shrinking
// A frame fitted in a fit mode may take all the room it has.
constexpr int kUnboundedImage = 1 << 24;

QSettings ProfileSettings() {
  return QSettings(QString::fromUtf8(demo::kProfileKey),
                   QString::fromUtf8(demo::kApplicationTitle));
}

// The zoom setting as stored: "fit page", "fit width" or "VIEW/IMAGE".
QString ZoomSettingText(ZoomMode mode, ZoomRatio zoom) {
  if (mode == ZoomMode::kFitPage) return QStringLiteral("fit page");
  if (mode == ZoomMode::kFitWidth) return QStringLiteral("fit width");
  return QStringLiteral("%1/%2").arg(zoom.viewPixels).arg(zoom.imagePixels);
}

void ReadZoomSetting(const QString& text, ZoomMode& mode, ZoomRatio& zoom) {
  mode = ZoomMode::kFitPage;
  zoom = ZoomRatio{1, 1};
  if (text == QStringLiteral("fit width")) mode = ZoomMode::kFitWidth;
  const QStringList parts = text.split('/');
  if (parts.size() != 2) return;
  bool numberAcross = false;
  bool numberDown = false;
  const qint64 viewPixels = parts[0].toLongLong(&numberAcross);
  const qint64 imagePixels = parts[1].toLongLong(&numberDown);
  const ZoomRatio read{viewPixels, imagePixels};
  if (!numberAcross || !numberDown || viewPixels <= 0 || imagePixels <= 0) return;
  if (read < demo::ZoomSteps().front() || demo::ZoomSteps().back() < read) return;
  mode = ZoomMode::kFixed;
  zoom = read;
}

}  // namespace

CTarnelView::CTarnelView(CTarnelDoc& document, demo::UserPrompts& prompts, QWidget* parent)
    : QAbstractScrollArea(parent),
      document_(&document),
      prompts_(prompts),
      hatch_(kHatchColor, Qt::DiagCrossPattern) {
  // The sunken client edge: two pixels on every side.
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Every pixel is painted by paintEvent: no background clearing beforehand.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_NoSystemBackground);
  ReadZoomSetting(ProfileSettings().value(QString::fromUtf8(demo::kZoomKey)).toString(), zoomMode_,
                  zoom_);
  document_->AddView(this);
}

CTarnelView::~CTarnelView() {
  document_->RemoveView(this);
}

QPoint CTarnelView::scrollPosition() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CTarnelView::SetScrollPosition(QPoint position) {
  horizontalScrollBar()->setValue(position.x());
  verticalScrollBar()->setValue(position.y());
}

QSize CTarnelView::ImageSize() const {
  if (!document_->HasImage()) return {0, 0};
  return {document_->image().width, document_->image().height};
}

QSize CTarnelView::BarExtent() const {
  return {verticalScrollBar()->sizeHint().width(), horizontalScrollBar()->sizeHint().height()};
}

void CTarnelView::OnUpdate(int hint) {
  if (document_->HasImage()) {
    if (hint == demo::kHintNewImage) {
      const QPoint oldPosition = scrollPosition();
      const QSize oldTotal = totalSize_;
      UpdateLayout();
      // The child frame's client area is the whole of this view.
      SetScrollPosition(demo::KeptScrollPosition(oldPosition, oldTotal, totalSize_, size()));
      FitChildFrame();
    } else if (hint == demo::kHintNewPage) {
      UpdateLayout();
      SetScrollPosition(QPoint(scrollPosition().x(), 0));
    } else {
      UpdateLayout();
    }
  }
  viewport()->update();
}

void CTarnelView::UpdateLayout() {
  if (layingOut_) return;
  layingOut_ = true;
  const QSize content = contentsRect().size();
  if (zoomMode_ != ZoomMode::kFixed && document_->HasImage()) {
    zoom_ = demo::FitZoom(zoomMode_, ImageSize(), content, BarExtent());
  }
  if (document_->HasImage()) totalSize_ = demo::ScaledSize(ImageSize(), zoom_);
  // The bars are decided from the whole content area, not from the
  // viewport left by bars that may be about to go, so that a view that
  // holds its image shows none.
  const demo::ScrollBarLayout bars = demo::LayOutScrollBars(totalSize_, content, BarExtent());
  const QSize page = bars.viewport;
  QScrollBar* horizontal = horizontalScrollBar();
  QScrollBar* vertical = verticalScrollBar();
  horizontal->setPageStep(std::max(page.width(), 1));
  vertical->setPageStep(std::max(page.height(), 1));
  horizontal->setSingleStep(std::max(page.width() / kLineStepDivisor, 1));
  vertical->setSingleStep(std::max(page.height() / kLineStepDivisor, 1));
  horizontal->setRange(0, bars.horizontal ? std::max(totalSize_.width() - page.width(), 0) : 0);
  vertical->setRange(0, bars.vertical ? std::max(totalSize_.height() - page.height(), 0) : 0);
  layingOut_ = false;
}

void CTarnelView::SetZoom(ZoomMode mode, ZoomRatio zoom, QPoint anchor) {
  if (!document_->HasImage()) return;
  // The image point under the anchor, in image pixels.
  const QPoint old = scrollPosition() + anchor;
  const double imageX = old.x() / zoom_.Scale();
  const double imageY = old.y() / zoom_.Scale();
  zoomMode_ = mode;
  zoom_ = zoom;
  UpdateLayout();
  SetScrollPosition(QPoint(static_cast<int>(std::lround(imageX * zoom_.Scale())) - anchor.x(),
                           static_cast<int>(std::lround(imageY * zoom_.Scale())) - anchor.y()));
  viewport()->update();
  RememberZoom();
  emit zoomChanged();
}

void CTarnelView::RememberZoom() const {
  ProfileSettings().setValue(QString::fromUtf8(demo::kZoomKey), ZoomSettingText(zoomMode_, zoom_));
}

void CTarnelView::SetShowFoundRows(bool show) {
  if (showFoundRows_ == show) return;
  showFoundRows_ = show;
  viewport()->update();
}

void CTarnelView::SetFixedZoom(ZoomRatio zoom, QPoint anchor) {
  SetZoom(ZoomMode::kFixed, zoom, anchor);
}

void CTarnelView::ZoomIn() {
  SetFixedZoom(demo::ZoomedIn(zoom_), viewport()->rect().center());
}

void CTarnelView::ZoomOut() {
  SetFixedZoom(demo::ZoomedOut(zoom_), viewport()->rect().center());
}

void CTarnelView::ZoomToActualSize() {
  SetFixedZoom(ZoomRatio{1, 1}, viewport()->rect().center());
}

void CTarnelView::ZoomToFitPage() {
  SetZoom(ZoomMode::kFitPage, zoom_, QPoint(0, 0));
}

void CTarnelView::ZoomToFitWidth() {
  SetZoom(ZoomMode::kFitWidth, zoom_, QPoint(0, 0));
}

QPoint CTarnelView::ViewPointOf(QPoint imagePoint) const {
  return QPoint(static_cast<int>(demo::ViewOffset(imagePoint.x(), zoom_)),
                static_cast<int>(demo::ViewOffset(imagePoint.y(), zoom_))) -
         scrollPosition();
}

void CTarnelView::FitChildFrame() {
  auto* child = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (child == nullptr || child->isMinimized() || child->isMaximized()) return;
  QMdiArea* area = child->mdiArea();
  if (area == nullptr) return;
  if (QLayout* frameLayout = child->layout()) frameLayout->activate();  // hidden frames too
  demo::FrameFitInput input;
  input.areaSize = area->viewport()->size();
  input.childPosition = child->pos();
  input.childWindowSize = child->size();
  input.childClientSize = size();
  input.imageSize = totalSize_;
  input.barExtent = BarExtent();
  if (zoomMode_ != ZoomMode::kFixed) {
    // The frame takes the room it has, and the page is fitted into that.
    input.imageSize = QSize(kUnboundedImage, kUnboundedImage);
    const QSize largest = demo::FittedChildFrameSize(input);
    const QSize edge = size() - contentsRect().size();
    const QSize content = largest - (input.childWindowSize - input.childClientSize) - edge;
    input.imageSize =
        demo::ScaledSize(ImageSize(), demo::FitZoom(zoomMode_, ImageSize(), content, BarExtent()));
  }
  child->resize(demo::FittedChildFrameSize(input));
}

void CTarnelView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const ZoomRatio before = zoom_;
  UpdateLayout();
  if (!(zoom_ == before)) {
    viewport()->update();
    emit zoomChanged();
  }
}

void CTarnelView::scrollContentsBy(int /*dx*/, int /*dy*/) {
  viewport()->update();
}

void CTarnelView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  const int steps = event->angleDelta().y();
  if (steps == 0) return;
  const QPoint anchor = event->position().toPoint();
  SetFixedZoom(steps > 0 ? demo::ZoomedIn(zoom_) : demo::ZoomedOut(zoom_), anchor);
  event->accept();
}

const QImage& CTarnelView::VisibleImage(const QRect& visible) const {
  const quint64 serial = document_->imageSerial();
  if (rendered_.imageSerial != serial || !(rendered_.zoom == zoom_) ||
      !rendered_.area.contains(visible)) {
    rendered_.pixels = demo::RenderImageArea(document_->image(), zoom_, zoom_, visible);
    rendered_.area = visible;
    rendered_.zoom = zoom_;
    rendered_.imageSerial = serial;
  }
  return rendered_.pixels;
}

void CTarnelView::PaintScene(QPainter& painter, const QRect& area) const {
  painter.fillRect(area, Qt::white);
  // Logical point (0, 0), the image's top-left corner, in device pixels.
  const QPoint origin = -scrollPosition();
  // The pattern is anchored to the image, so it moves with it when scrolling.
  painter.setBrushOrigin(origin.x() % kHatchPeriod, origin.y() % kHatchPeriod);
  const QSize client = viewport()->size();
  const QRect hatched(origin, client.expandedTo(totalSize_));
  painter.fillRect(hatched, hatch_);
  if (!document_->HasImage()) return;
  // The whole part in sight is drawn, whatever the clip, so that later
  // paints of other parts of the viewport reuse it.
  const QRect inSight =
      QRect(QPoint(0, 0), totalSize_).intersected(QRect(scrollPosition(), client));
  if (inSight.isEmpty()) return;
  const QImage& part = VisibleImage(inSight);
  painter.drawImage(inSight.topLeft() + origin, part,
                    QRect(inSight.topLeft() - rendered_.area.topLeft(), inSight.size()));
  if (showFoundRows_ && document_->findings() != nullptr) PaintFindings(painter, inSight);
}

void CTarnelView::PaintFindings(QPainter& painter, const QRect& inSight) const {
  painter.save();
  painter.translate(-scrollPosition());
  painter.setClipRect(inSight);
  painter.scale(zoom_.Scale(), zoom_.Scale());
  const double scale = zoom_.Scale();
  // The part in sight in image pixels, a pixel wider on each side.
  const QRect imageArea(QPoint(static_cast<int>(inSight.left() / scale) - 1,
                               static_cast<int>(inSight.top() / scale) - 1),
                        QPoint(static_cast<int>(inSight.right() / scale) + 1,
                               static_cast<int>(inSight.bottom() / scale) + 1));
  demo::DrawFindings(painter, *document_->findings(), imageArea);
  painter.restore();
}

void CTarnelView::paintEvent(QPaintEvent* event) {
  // Drawn off screen first and copied in one step, so no half-drawn state is
  // ever visible.
  const QRect clip = event->rect();
  if (clip.isEmpty()) return;
  QImage offscreen(clip.size(), QImage::Format_RGB32);
  {
    QPainter painter(&offscreen);
    painter.translate(-clip.topLeft());
    PaintScene(painter, clip);
  }
  QPainter target(viewport());
  target.drawImage(clip.topLeft(), offscreen);
}

void CTarnelView::DrawForPrint(QPainter& painter, int dpiX, int dpiY, QSize printable) const {
  if (!document_->HasImage()) return;
  const imagekit::Image& image = document_->image();
  QPaintDevice* device = painter.device();
  if (printable.isEmpty() && device != nullptr)
    printable = QSize(device->width(), device->height());
  const QRect target = demo::PrintRectangle(QSize(image.width, image.height), image.dpiX,
                                            image.dpiY, dpiX, dpiY, printable);
  if (!target.isValid()) return;
  const bool onPrinter = device != nullptr && device->devType() == QInternal::Printer;
  if (image.bitsPerPixel == 1 && onPrinter) {
    // The page goes to the printer as it is, 1 bit, for the printer (or
    // the PDF reader) to scale: small and exact.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawImage(target, demo::ToMonoForPrint(image));
    return;
  }
  const bool shrinking = target.width() < image.width || target.height() < image.height;
  if (image.bitsPerPixel == 1 && shrinking) {
    // Averaging keeps one-pixel lines as grey instead of dropping them; the
    // page is drawn in bands so that no full-size copy is made.
    const ZoomRatio across{target.width(), image.width};
    const ZoomRatio down{target.height(), image.height};
    for (int top = 0; top < target.height(); top += kPrintBandRows) {
      const QRect band(0, top, target.width(), std::min(kPrintBandRows, target.height() - top));
      painter.drawImage(target.topLeft() + band.topLeft(),
                        demo::RenderImageArea(image, across, down, band));
    }
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setRenderHint(QPainter::LosslessImageRendering, true);
  painter.drawImage(target, demo::ToQImage(image));
}

void CTarnelView::PrintTo(QPrinter& printer) const {
  QPainter painter(&printer);
  if (!painter.isActive()) return;
  DrawForPrint(painter, printer.logicalDpiX(), printer.logicalDpiY(),
               printer.pageRect(QPrinter::DevicePixel).size().toSize());
}

void CTarnelView::OnFilePrint(QPrinter& printer) {
  if (prompts_.SetUpPrinter(this, printer)) PrintTo(printer);
}

void CTarnelView::OnFilePrintDirect(QPrinter& printer) {
  PrintTo(printer);
}

void CTarnelView::OnFilePrintPreview(QPrinter& printer) {
  prompts_.ShowPrintPreview(this, printer, [this](QPrinter* target) { PrintTo(*target); });
}

void CTarnelView::keyPressEvent(QKeyEvent* event) {
  const bool down = event->key() == Qt::Key_PageDown;
  const bool up = event->key() == Qt::Key_PageUp;
  if ((!down && !up) || event->modifiers() != Qt::NoModifier || !document_->HasImage()) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  QScrollBar* vertical = verticalScrollBar();
  const bool atEnd =
      down ? vertical->value() >= vertical->maximum() : vertical->value() <= vertical->minimum();
  const int page = document_->currentPage();
  if (!atEnd) {
    QAbstractScrollArea::keyPressEvent(event);
  } else if (down && page + 1 < document_->pageCount()) {
    document_->SetCurrentPage(page + 1);  // shown from its top
  } else if (up && page > 0) {
    document_->SetCurrentPage(page - 1);
    vertical->setValue(vertical->maximum());  // going back, the page's bottom
  }
  event->accept();
}
