#include "ctarnel_view.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "command_ids.h"
#include "ctarnel_doc.h"
#include "image_conversion.h"
#include "image_renderer.h"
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
  emit zoomChanged();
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

void CTarnelView::DrawForPrint(QPainter& painter, int dpiX, int dpiY) const {
  if (!document_->HasImage()) return;
  const imagekit::Image& image = document_->image();
  const QRect target =
      demo::PrintRectangle(QSize(image.width, image.height), image.dpiX, image.dpiY, dpiX, dpiY);
  if (!target.isValid()) return;  // the image would come out mirrored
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
  painter.drawImage(target, demo::ToQImage(image));
}

void CTarnelView::PrintTo(QPrinter& printer) const {
  QPainter painter(&printer);
  if (!painter.isActive()) return;
  DrawForPrint(painter, printer.logicalDpiX(), printer.logicalDpiY());
}

void CTarnelView::OnFilePrint() {
  QPrinter printer(QPrinter::HighResolution);
  if (prompts_.SetUpPrinter(this, printer)) PrintTo(printer);
}

void CTarnelView::OnFilePrintDirect() {
  QPrinter printer(QPrinter::HighResolution);
  PrintTo(printer);
}

void CTarnelView::OnFilePrintPreview() {
  QPrinter printer(QPrinter::HighResolution);
  prompts_.ShowPrintPreview(this, printer, [this](QPrinter* target) { PrintTo(*target); });
}
