// SPDX-License-Identifier: Apache-2.0
// Multi-page TIFF files: the page shown, its number in the caption and the
// status bar, Page Up and Page Down, and both commands on any page.
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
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

class PagesSuite : public QObject {
  Q_OBJECT
 private slots:
  void init() { DemoSettings().clear(); }

  void PageUpAndDownTurnThePages() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* document = test.app().OpenDocumentFile(
        files.WritePages("pages.tif", ThreePages(), OutputFormat::kTiffG4));
    QVERIFY(document != nullptr);
    Settle();
    QCOMPARE(document->pageCount(), 3);
    QCOMPARE(document->currentPage(), 0);
    CChildFrame* child = test.frame().activeChildFrame();
    CTarnelView* view = child->view();
    auto* pane = test.frame().statusBar()->findChild<QLabel*>("pagePane");
    QCOMPARE(pane->text(), QString("Page 1 of 3"));
    QCOMPARE(child->windowTitle(), QString("pages.tif (page 1 of 3)"));

    const std::vector<imagekit::Image> pages = ThreePages();
    for (int expected : {1, 2}) {
      QTest::keyClick(view, Qt::Key_PageDown);
      Settle();
      QCOMPARE(document->currentPage(), expected);
      const auto& page = pages[static_cast<std::size_t>(expected)];
      QCOMPARE(view->totalSize(), demo::ScaledSize(QSize(page.width, page.height), view->zoom()));
      QCOMPARE(document->image().width, page.width);
      // The page's own ink is in sight where it lies on that page.
      const QImage shown = view->viewport()->grab().toImage();
      const QPoint ink = view->ViewPointOf(QPoint(15 + 20 * expected, 15));
      QCOMPARE(shown.pixelColor(ink), QColor(0, 0, 0));
    }
    QCOMPARE(pane->text(), QString("Page 3 of 3"));
    QCOMPARE(child->windowTitle(), QString("pages.tif (page 3 of 3)"));
    // On the last page there is no next one: Page Down leaves the page.
    QVERIFY(!test.frame().action(demo::kViewNextPage)->isEnabled());
    QTest::keyClick(view, Qt::Key_PageDown);
    Settle();
    QCOMPARE(document->currentPage(), 2);
    QTest::keyClick(view, Qt::Key_PageUp);
    Settle();
    QCOMPARE(document->currentPage(), 1);
  }

  // A single-page document: the page keys scroll the view as usual.
  void PageKeysScrollASinglePage() {
    TestFiles files;
    DemoSettings().setValue("View/Zoom", "1/1");
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("tall.png", GreyImage(300, 5000), OutputFormat::kPng)));
    Settle();
    CTarnelView* view = test.frame().activeView();
    QVERIFY(!test.frame().action(demo::kViewNextPage)->isEnabled());
    QVERIFY(!test.frame().statusBar()->findChild<QLabel*>("pagePane")->isVisible());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(view->scrollPosition().y(), view->verticalScrollBar()->pageStep());
  }

  // A page taller than the window: Page Down scrolls through it and turns
  // to the next page's top only from its bottom; Page Up goes back the same
  // way, to the previous page's bottom. The last page's bottom stays.
  void PageKeysScrollWithinThePageBeforeTurning() {
    TestFiles files;
    DemoSettings().setValue("View/Zoom", "1/1");
    std::vector<imagekit::Image> tall;
    for (int page = 0; page < 2; ++page) tall.push_back(WhiteMonoImage(300, 3000));
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* document =
        test.app().OpenDocumentFile(files.WritePages("tall.tif", tall, OutputFormat::kTiffG4));
    QVERIFY(document != nullptr);
    Settle();
    CTarnelView* view = test.frame().activeView();
    view->setFocus();
    QScrollBar* bar = view->verticalScrollBar();
    QVERIFY(bar->maximum() > 2 * bar->pageStep());

    struct Step {
      Qt::Key key;
      int page;      // the page shown after the key
      int position;  // -1: the page's bottom
    };
    const int pageStep = bar->pageStep();
    const std::vector<Step> steps = {
        {Qt::Key_PageDown, 0, pageStep},  // scrolls within page 1
        {Qt::Key_PageUp, 0, 0},           // and back
        {Qt::Key_PageUp, 0, 0},           // the first page's top stays
    };
    for (const Step& step : steps) {
      QTest::keyClick(view, step.key);
      Settle();
      QCOMPARE(document->currentPage(), step.page);
      QCOMPARE(view->scrollPosition().y(), step.position);
    }
    // Down to the bottom of page 1 takes several presses, each a scroll.
    int presses = 0;
    while (bar->value() < bar->maximum() && presses < 100) {
      QTest::keyClick(view, Qt::Key_PageDown);
      ++presses;
      QCOMPARE(document->currentPage(), 0);
    }
    QVERIFY(presses >= 2);
    const std::vector<Step> turns = {
        {Qt::Key_PageDown, 1, 0},  // from the bottom: page 2, at its top
        {Qt::Key_PageUp, 0, -1},   // from the top: page 1, at its bottom
        {Qt::Key_PageDown, 1, 0},
    };
    for (const Step& step : turns) {
      QTest::keyClick(view, step.key);
      Settle();
      QCOMPARE(document->currentPage(), step.page);
      QCOMPARE(view->scrollPosition().y(), step.position < 0 ? bar->maximum() : step.position);
    }
    // The last page's bottom: Page Down stays there.
    bar->setValue(bar->maximum());
    QTest::keyClick(view, Qt::Key_PageDown);
    Settle();
    QCOMPARE(document->currentPage(), 1);
    QCOMPARE(view->scrollPosition().y(), bar->maximum());
  }

  void BothCommandsWorkOnTheShownPage() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    // Remove Boxes on page 2 of a 1-bit file.
    CTarnelDoc* mono = test.app().OpenDocumentFile(
        files.WritePages("mono.tif", ThreePages(), OutputFormat::kTiffG4));
    mono->SetCurrentPage(1);
    Settle();
    QVERIFY(test.frame().action(demo::kRemoveBoxes)->isEnabled());
    test.frame().action(demo::kRemoveBoxes)->trigger();
    Settle();
    CTarnelDoc* cleaned = test.frame().activeDocument();
    QCOMPARE(cleaned->title(), QString("mono.tif, page 2 - boxes removed"));
    QCOMPARE(cleaned->image().width, ThreePages()[1].width);
    QVERIFY(IsInk(cleaned->image(), 35, 15));  // page 2's block, not a box: kept

    // Decrease Color Depth on page 2 of a colour file.
    std::vector<imagekit::Image> colour = {ColourImage(60, 40), ColourImage(90, 70)};
    CTarnelDoc* photo =
        test.app().OpenDocumentFile(files.WritePages("colour.tif", colour, OutputFormat::kTiff));
    QCOMPARE(photo->pageCount(), 2);
    photo->SetCurrentPage(1);
    Settle();
    test.frame().action(demo::kDecreaseColorDepth)->trigger();
    Settle();
    const imagekit::Image& reduced = test.frame().activeDocument()->image();
    QCOMPARE(reduced.bitsPerPixel, 1);
    QCOMPARE(QSize(reduced.width, reduced.height), QSize(90, 70));
  }
};

}  // namespace

std::unique_ptr<QObject> MakePagesSuite() {
  return std::make_unique<PagesSuite>();
}

}  // namespace demo_test

#include "pages_test.moc"
