// The image view: natural size at the top left, the anchored hatch, the
// fitting of the child frame and the kept scroll position.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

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

QImage Screen(CTarnelView& view) {
  return view.viewport()->grab().toImage();
}

class ViewSuite : public QObject {
  Q_OBJECT
 private slots:
  void init() { QSettings("Local AppWizard-Generated Applications", "Dunmere DEMO").clear(); }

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
