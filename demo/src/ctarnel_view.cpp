#include "ctarnel_view.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>

#include "command_ids.h"
#include "ctarnel_doc.h"
#include "user_prompts.h"
#include "view_geometry.h"

namespace {

const QColor kHatchColor(191, 191, 191);
constexpr int kHatchPeriod = 8;       // pixels; the pattern repeats every 8 pixels
constexpr int kLineStepDivisor = 10;  // a scroll-bar arrow moves a tenth of a page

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

void CTarnelView::OnUpdate(int hint) {
  if (document_->HasImage()) {
    const QSize imageSize(document_->image().width, document_->image().height);
    if (hint == demo::kHintNewImage) {
      const QPoint oldPosition = scrollPosition();
      const QSize oldTotal = totalSize_;
      SetScrollSizes(imageSize);
      // The child frame's client area is the whole of this view.
      SetScrollPosition(demo::KeptScrollPosition(oldPosition, oldTotal, imageSize, size()));
      FitChildFrame();
    } else {
      SetScrollSizes(imageSize);
    }
  }
  viewport()->update();
}

void CTarnelView::SetScrollSizes(QSize total) {
  totalSize_ = total;
  UpdateScrollBars();
}

void CTarnelView::UpdateScrollBars() {
  const QSize page = viewport()->size();
  QScrollBar* horizontal = horizontalScrollBar();
  QScrollBar* vertical = verticalScrollBar();
  horizontal->setPageStep(std::max(page.width(), 1));
  vertical->setPageStep(std::max(page.height(), 1));
  horizontal->setSingleStep(std::max(page.width() / kLineStepDivisor, 1));
  vertical->setSingleStep(std::max(page.height() / kLineStepDivisor, 1));
  horizontal->setRange(0, std::max(totalSize_.width() - page.width(), 0));
  vertical->setRange(0, std::max(totalSize_.height() - page.height(), 0));
}

void CTarnelView::FitChildFrame() {
  auto* child = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (child == nullptr || child->isMinimized() || child->isMaximized()) return;
  QMdiArea* area = child->mdiArea();
  if (area == nullptr) return;
  if (QLayout* frameLayout = child->layout()) frameLayout->activate();  // hidden frames too
  demo::FrameFitInput input;
  input.imageSize = totalSize_;
  input.areaSize = area->viewport()->size();
  input.childPosition = child->pos();
  input.childWindowSize = child->size();
  input.childClientSize = size();
  child->resize(demo::FittedChildFrameSize(input));
}

void CTarnelView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void CTarnelView::scrollContentsBy(int /*dx*/, int /*dy*/) {
  viewport()->update();
}

const QPixmap& CTarnelView::ScreenImage() const {
  const QImage& image = document_->displayImage();
  if (image.isNull()) {
    screenImage_ = QPixmap();
    screenImageKey_ = 0;
  } else if (image.cacheKey() != screenImageKey_) {
    screenImage_ = QPixmap::fromImage(image);
    screenImageKey_ = image.cacheKey();
  }
  return screenImage_;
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
  if (document_->HasImage()) painter.drawPixmap(origin, ScreenImage());
}

void CTarnelView::paintEvent(QPaintEvent* event) {
  // Drawn off screen first and copied in one step, so no half-drawn state is
  // ever visible.
  const QRect clip = event->rect();
  if (clip.isEmpty()) return;
  QPixmap offscreen(clip.size());
  {
    QPainter painter(&offscreen);
    painter.translate(-clip.topLeft());
    PaintScene(painter, clip);
  }
  QPainter target(viewport());
  target.drawPixmap(clip.topLeft(), offscreen);
}

void CTarnelView::DrawForPrint(QPainter& painter, int dpiX, int dpiY) const {
  if (!document_->HasImage()) return;
  const imagekit::Image& image = document_->image();
  const QRect target =
      demo::PrintRectangle(QSize(image.width, image.height), image.dpiX, image.dpiY, dpiX, dpiY);
  if (!target.isValid()) return;  // the image would come out mirrored
  const QImage& source = document_->displayImage();
  const bool shrinking = target.width() < source.width() || target.height() < source.height();
  if (image.bitsPerPixel == 1 && shrinking) {
    // Area averaging keeps one-pixel lines as grey instead of dropping them.
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target.topLeft(), grey);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, source);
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
