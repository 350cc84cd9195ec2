// SPDX-License-Identifier: Apache-2.0
// The image view: natural size at the top left, the anchored hatch, the
// fitting of the child frame and the kept scroll position.
#include <malloc.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "cchild_frame.h"
#include "cmain_frame.h"
#include "command_ids.h"
#include "ctarnel_doc.h"
#include "ctarnel_view.h"
#include "demo_fixture.h"
#include "suites.h"

namespace demo_test {
namespace {

using imagekit::OutputFormat;

const QColor kWhite(255, 255, 255);
const QColor kHatch(191, 191, 191);

// Bytes of heap memory in use: allocated from the arena or mapped.
std::int64_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

QImage Screen(CTarnelView& view) {
  return view.viewport()->grab().toImage();
}

class ViewSuite : public QObject {
  Q_OBJECT
 private slots:
  // These tests look at the view at a fixed zoom: the user's last choice
  // was Actual Size, which new windows take.
  void init() { KeepOnlyTheZoom("1/1"); }

  // A new window takes the zoom the user chose last; Fit Page the first
  // time. A fitted page is wholly in sight, with no scroll bar.
  void NewWindowsTakeTheLastZoomChosen_data() {
    QTest::addColumn<QString>("setting");  // empty: none stored yet
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("percent");  // checked for a fixed zoom only
    QTest::newRow("first start") << "" << int(demo::ZoomMode::kFitPage) << 0;
    QTest::newRow("fit width") << "fit width" << int(demo::ZoomMode::kFitWidth) << 0;
    QTest::newRow("actual size") << "1/1" << int(demo::ZoomMode::kFixed) << 100;
    QTest::newRow("half") << "1/2" << int(demo::ZoomMode::kFixed) << 50;
    QTest::newRow("unreadable") << "7/zero" << int(demo::ZoomMode::kFitPage) << 0;
  }
  void NewWindowsTakeTheLastZoomChosen() {
    QFETCH(QString, setting);
    QFETCH(int, mode);
    QFETCH(int, percent);
    DemoSettings settings;
    settings.remove("View/Zoom");
    if (!setting.isEmpty()) settings.setValue("View/Zoom", setting);
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    // An A4 page at 150 dpi.
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("a4.tif", WhiteMonoImage(1240, 1754), OutputFormat::kTiffG4)));
    Settle();
    CTarnelView* view = test.frame().activeView();
    QCOMPARE(int(view->zoomMode()), mode);
    if (mode == int(demo::ZoomMode::kFixed)) QCOMPARE(view->zoom().Percent(), percent);
    if (mode == int(demo::ZoomMode::kFitPage)) {
      QVERIFY(view->viewport()->width() >= view->totalSize().width());
      QVERIFY(view->viewport()->height() >= view->totalSize().height());
      QVERIFY(!view->horizontalScrollBar()->isVisible());
      QVERIFY(!view->verticalScrollBar()->isVisible());
    }
  }

  // The choice made in one window is the one the next window opens with.
  void AZoomChosenIsRemembered() {
    DemoSettings().remove("View/Zoom");
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("a4.tif", WhiteMonoImage(1240, 1754), OutputFormat::kTiffG4)));
    test.frame().action(demo::kViewFitWidth)->trigger();
    test.frame().action(demo::kWindowNew)->trigger();
    Settle();
    QCOMPARE(test.frame().activeView()->zoomMode(), demo::ZoomMode::kFitWidth);
    test.frame().action(demo::kViewActualSize)->trigger();
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("b.png", ColourImage(300, 200), OutputFormat::kPng)));
    Settle();
    QCOMPARE(test.frame().activeView()->zoomMode(), demo::ZoomMode::kFixed);
    QCOMPARE(test.frame().activeView()->zoom().Percent(), 100);
  }

  // After Tile, every window at Fit Page shows its whole page.
  void TiledWindowsShowTheirWholePage() {
    DemoSettings().remove("View/Zoom");
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    for (const char* name : {"a.tif", "b.tif", "c.tif"}) {
      QVERIFY(test.app().OpenDocumentFile(
          files.Write(name, WhiteMonoImage(1240, 1754), OutputFormat::kTiffG4)));
    }
    test.frame().action(demo::kWindowTile)->trigger();
    Settle();
    for (QMdiSubWindow* window : test.frame().mdiArea()->subWindowList()) {
      auto* view = qobject_cast<CChildFrame*>(window)->view();
      QCOMPARE(view->zoomMode(), demo::ZoomMode::kFitPage);
      QVERIFY(view->viewport()->width() >= view->totalSize().width());
      QVERIFY(view->viewport()->height() >= view->totalSize().height());
      QCOMPARE(view->scrollPosition(), QPoint(0, 0));
    }
  }

  void ASmallImageGetsAFrameOfItsSize() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("small.png", ColourImage(120, 80), OutputFormat::kPng)));
    Settle();
    CTarnelView* view = test.frame().activeView();
    QCOMPARE(view->size(), QSize(124, 84));  // the image and the 2-pixel sunken edge
    QCOMPARE(view->viewport()->size(), QSize(120, 80));
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    QVERIFY(!view->verticalScrollBar()->isVisible());
    QCOMPARE(view->totalSize(), QSize(120, 80));
  }

  void ALargeImageGetsAFrameThatFitsTheWindow() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("large.png", GreyImage(3000, 2400), OutputFormat::kPng)));
    Settle();
    CChildFrame* child = test.frame().activeChildFrame();
    const QSize area = test.frame().mdiArea()->viewport()->size();
    QCOMPARE(child->geometry().right() + 1, area.width() - 12);
    QCOMPARE(child->geometry().bottom() + 1, area.height() - 12);
    QVERIFY(child->view()->horizontalScrollBar()->isVisible());
    QVERIFY(child->view()->verticalScrollBar()->isVisible());
    QCOMPARE(child->view()->horizontalScrollBar()->maximum(),
             3000 - child->view()->viewport()->width());
  }

  void MaximisedAndMinimisedFramesAreNotResized_data() {
    QTest::addColumn<bool>("maximised");
    QTest::newRow("maximised") << true;
    QTest::newRow("minimised") << false;
  }
  void MaximisedAndMinimisedFramesAreNotResized() {
    QFETCH(bool, maximised);
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* document = test.app().OpenDocumentFile(
        files.Write("page.png", ColourImage(100, 60), OutputFormat::kPng));
    CChildFrame* child = test.frame().activeChildFrame();
    if (maximised) {
      child->showMaximized();
    } else {
      child->showMinimized();
    }
    Settle();
    const QSize before = child->size();
    document->SetImage(ColourImage(40, 30));
    document->UpdateAllViews(demo::kHintNewImage);
    Settle();
    QCOMPARE(child->size(), before);
    QCOMPARE(child->view()->totalSize(), QSize(40, 30));
  }

  void ANewImageKeepsTheRelativeScrollPosition() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* document = test.app().OpenDocumentFile(
        files.Write("large.png", GreyImage(3000, 2400), OutputFormat::kPng));
    Settle();
    CTarnelView* view = test.frame().activeView();
    view->SetScrollPosition(QPoint(1500, 1200));
    QCOMPARE(view->scrollPosition(), QPoint(1500, 1200));
    document->SetImage(GreyImage(2000, 1600));
    document->UpdateAllViews(demo::kHintNewImage);
    Settle();
    QCOMPARE(view->totalSize(), QSize(2000, 1600));
    QCOMPARE(view->scrollPosition(), QPoint(1000, 800));

    // An image that fits brings the view back to the corner.
    document->SetImage(GreyImage(50, 40));
    document->UpdateAllViews(demo::kHintNewImage);
    Settle();
    QCOMPARE(view->scrollPosition(), QPoint(0, 0));
  }

  void TheImageSitsTopLeftOverTheHatch() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    const imagekit::Image form = FormImage();
    QVERIFY(test.app().OpenDocumentFile(files.Write("form.png", form, OutputFormat::kPng)));
    CChildFrame* child = test.frame().activeChildFrame();
    child->resize(400, 600);  // narrower than the image, taller
    Settle();
    const QImage shown = Screen(*child->view());
    const int imageRows = form.height;
    // The image at natural size from the top-left corner.
    int mismatches = 0;
    for (int y = 0; y < imageRows; ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if ((shown.pixelColor(x, y) == QColor(0, 0, 0)) != IsInk(form, x, y)) ++mismatches;
      }
    }
    QCOMPARE(mismatches, 0);
    // Below the image only the two colours of the hatch, both present.
    bool sawWhite = false, sawGrey = false;
    for (int y = imageRows; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const QColor colour = shown.pixelColor(x, y);
        QVERIFY2(colour == kWhite || colour == kHatch, qPrintable(colour.name()));
        sawWhite |= colour == kWhite;
        sawGrey |= colour == kHatch;
      }
    }
    QVERIFY(sawWhite && sawGrey);
  }

  // A frame that grows to fit its image shows it whole: no scroll bar and
  // not a pixel hidden under one.
  void AFittedFrameThatHoldsTheImageHasNoScrollBars() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* document = test.app().OpenDocumentFile(
        files.Write("page.png", GreyImage(500, 300), OutputFormat::kPng));
    CChildFrame* child = test.frame().activeChildFrame();
    child->resize(200, 150);  // the first frame is smaller than the image
    Settle();
    CTarnelView* view = child->view();
    QVERIFY(view->horizontalScrollBar()->isVisible());
    QVERIFY(view->verticalScrollBar()->isVisible());
    document->UpdateAllViews(demo::kHintNewImage);  // fits the frame again
    Settle();
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    QVERIFY(!view->verticalScrollBar()->isVisible());
    QCOMPARE(view->viewport()->size(), QSize(500, 300));
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(view->verticalScrollBar()->maximum(), 0);
  }

  // At each zoom, the image pixel (x, y) is drawn at the view point the
  // zoom maps it to, black for ink, and 1-bit pages shrink to grey.
  void ZoomLevelsMapImageToViewPixels_data() {
    QTest::addColumn<int>("viewPixels");
    QTest::addColumn<int>("imagePixels");
    QTest::newRow("100 %") << 1 << 1;
    QTest::newRow("200 %") << 2 << 1;
    QTest::newRow("300 %") << 3 << 1;
  }
  void ZoomLevelsMapImageToViewPixels() {
    QFETCH(int, viewPixels);
    QFETCH(int, imagePixels);
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    const imagekit::Image form = FormImage();
    QVERIFY(test.app().OpenDocumentFile(files.Write("form.png", form, OutputFormat::kPng)));
    CTarnelView* view = test.frame().activeView();
    view->SetFixedZoom(demo::ZoomRatio{viewPixels, imagePixels}, QPoint(0, 0));
    view->SetScrollPosition(QPoint(0, 0));
    Settle();
    QCOMPARE(view->totalSize(), QSize(640 * viewPixels, 360 * viewPixels));
    const QImage shown = Screen(*view);
    int checked = 0;
    int mismatches = 0;
    for (int y = 50; y < 120; ++y) {
      for (int x = 30; x < 200; ++x) {
        const QPoint at = view->ViewPointOf(QPoint(x, y));
        for (int dy = 0; dy < viewPixels; ++dy) {
          for (int dx = 0; dx < viewPixels; ++dx) {
            const QPoint pixel = at + QPoint(dx, dy);
            if (!shown.rect().contains(pixel)) continue;
            ++checked;
            if ((shown.pixelColor(pixel) == QColor(0, 0, 0)) != IsInk(form, x, y)) ++mismatches;
          }
        }
      }
    }
    QVERIFY(checked > 1000);
    QCOMPARE(mismatches, 0);
  }

  void ShrunkPagesShowThinLinesAsGrey() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    imagekit::Image page = WhiteMonoImage(400, 400);
    FillInk(page, 0, 101, 400, 1);  // a one-pixel line on an odd row
    QVERIFY(test.app().OpenDocumentFile(files.Write("line.png", page, OutputFormat::kPng)));
    CTarnelView* view = test.frame().activeView();
    view->SetFixedZoom(demo::ZoomRatio{1, 2}, QPoint(0, 0));
    Settle();
    QCOMPARE(view->totalSize(), QSize(200, 200));
    const QImage shown = Screen(*view);
    QCOMPARE(shown.pixelColor(20, 50), QColor(128, 128, 128));  // rows 100 and 101 averaged
    QCOMPARE(shown.pixelColor(20, 49), QColor(255, 255, 255));
  }

  void FitPageAndFitWidthFollowTheView() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("a4.png", WhiteMonoImage(2480, 3508), OutputFormat::kPng)));
    CChildFrame* child = test.frame().activeChildFrame();
    CTarnelView* view = child->view();
    view->ZoomToFitPage();
    Settle();
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    QVERIFY(!view->verticalScrollBar()->isVisible());
    QCOMPARE(view->totalSize().height(), view->viewport()->height());
    QVERIFY(view->totalSize().width() <= view->viewport()->width());
    child->resize(child->size() - QSize(0, 100));  // the page follows the frame
    Settle();
    QCOMPARE(view->totalSize().height(), view->viewport()->height());

    view->ZoomToFitWidth();
    Settle();
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    QVERIFY(view->verticalScrollBar()->isVisible());
    QCOMPARE(view->totalSize().width(), view->viewport()->width());

    view->ZoomToActualSize();
    Settle();
    QCOMPARE(view->totalSize(), QSize(2480, 3508));
    QCOMPARE(view->zoomMode(), demo::ZoomMode::kFixed);
  }

  // Ctrl+wheel zooms in and out around the pointer; the wheel alone scrolls.
  void CtrlWheelZoomsAroundThePointer() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("big.png", GreyImage(3000, 2400), OutputFormat::kPng)));
    CTarnelView* view = test.frame().activeView();
    view->SetScrollPosition(QPoint(600, 500));
    Settle();
    const QPoint pointer(100, 80);
    const QPoint imagePoint = view->scrollPosition() + pointer;  // at 100 %
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
      QWheelEvent event(QPointF(pointer), view->viewport()->mapToGlobal(QPointF(pointer)), QPoint(),
                        QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(view->viewport(), &event);
    };
    wheel(120, Qt::ControlModifier);
    QCOMPARE(view->zoom(), (demo::ZoomRatio{3, 2}));
    QCOMPARE(view->ViewPointOf(imagePoint), pointer);
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(view->zoom(), (demo::ZoomRatio{2, 3}));
    QVERIFY((view->ViewPointOf(imagePoint) - pointer).manhattanLength() <= 2);
    const QPoint before = view->scrollPosition();
    wheel(-120, Qt::NoModifier);
    QCOMPARE(view->zoom(), (demo::ZoomRatio{2, 3}));
    QVERIFY(view->scrollPosition().y() > before.y());
  }

  // A large 1-bit page costs about its own size in memory, shown at any
  // zoom and after Remove Boxes: nothing keeps a full-colour copy of it.
  void MemoryOfALargeOneBitPageStaysBounded() {
    TestFiles files;
    imagekit::Image page = WhiteMonoImage(8000, 12000);
    for (int row = 0; row < 6; ++row) FillInk(page, 500, 1000 + 1800 * row, 7000, 3);
    const auto pageBytes = static_cast<std::int64_t>(page.pixels.size());
    const QString path = files.Write("large.tif", page, OutputFormat::kTiffG4);
    page = imagekit::Image{};
    AppUnderTest test;
    QVERIFY(test.Start());
    const std::int64_t before = HeapInUse();
    QVERIFY(test.app().OpenDocumentFile(path));
    Settle();
    CTarnelView* view = test.frame().activeView();
    Screen(*view);
    view->ZoomToFitPage();
    Screen(*view);
    const std::int64_t shown = HeapInUse() - before;
    test.frame().action(demo::kRemoveBoxes)->trigger();
    Settle();
    QCOMPARE(test.app().documents().size(), std::size_t{2});
    Screen(*test.frame().activeView());
    const std::int64_t withResult = HeapInUse() - before;
    qInfo("page %lld bytes; in use once shown %lld, with the result %lld",
          static_cast<long long>(pageBytes), static_cast<long long>(shown),
          static_cast<long long>(withResult));
    // One page and the screen's share; two pages and the screen's share.
    QVERIFY(shown < pageBytes + 24 * 1024 * 1024);
    QVERIFY(withResult < 2 * pageBytes + 32 * 1024 * 1024);
  }

  void TheHatchMovesWithTheImage() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* document = test.app().OpenDocumentFile(
        files.Write("tall.png", GreyImage(300, 2000), OutputFormat::kPng));
    CChildFrame* child = test.frame().activeChildFrame();
    document->SetImage(GreyImage(30, 2000));  // narrow: the hatch shows to its right
    document->UpdateAllViews(0);
    Settle();
    CTarnelView* view = child->view();
    QVERIFY(view->viewport()->width() > 100);
    const QImage before = Screen(*view);
    view->SetScrollPosition(QPoint(0, 3));
    Settle();
    const QImage after = Screen(*view);
    const int rows = before.height() - 3;
    int mismatches = 0;
    for (int y = 0; y < rows; ++y) {
      for (int x = 40; x < before.width(); ++x) {
        if (after.pixel(x, y) != before.pixel(x, y + 3)) ++mismatches;
      }
    }
    QCOMPARE(mismatches, 0);
    // And it is not a pattern that looks the same when shifted by 3 rows.
    int shiftedDifferences = 0;
    for (int x = 40; x < before.width(); ++x) {
      if (before.pixel(x, 0) != before.pixel(x, 3)) ++shiftedDifferences;
    }
    QVERIFY(shiftedDifferences > 0);
  }
};

}  // namespace

std::unique_ptr<QObject> MakeViewSuite() {
  return std::make_unique<ViewSuite>();
}

}  // namespace demo_test

#include "view_test.moc"
