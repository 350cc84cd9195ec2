// SPDX-License-Identifier: Apache-2.0
// Child windows in the MDI area: where new windows open and how large,
// Window > Cascade, the area's scroll bars, the main title with a maximised
// window, and the zoom commands of the View menu, toolbar and keyboard.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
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

QRect AreaRect(CMainFrame& frame) {
  return QRect(QPoint(0, 0), frame.mdiArea()->viewport()->size());
}

class WindowsSuite : public QObject {
  Q_OBJECT
 private slots:
  // These tests look at the view at a fixed zoom: the user's last choice
  // was Actual Size, which new windows take.
  void init() { KeepOnlyTheZoom("1/1"); }

  // Each new window opens one caption lower and to the right of the last,
  // inside the area, and is fitted to its whole image.
  void ResultWindowsOpenInACascadeFittedToTheirImage() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    test.frame().resize(1200, 900);
    Settle();
    QVERIFY(test.app().OpenDocumentFile(files.Write("form.png", FormImage(), OutputFormat::kPng)));
    test.frame().action(demo::kRemoveBoxes)->trigger();
    Settle();
    test.frame().action(demo::kRemoveBoxes)->trigger();
    Settle();
    const QList<QMdiSubWindow*> windows =
        test.frame().mdiArea()->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(windows.size(), 3);
    const int step = test.frame().CascadeStep();
    QVERIFY(step >= 10);
    for (int i = 0; i < windows.size(); ++i) {
      auto* child = qobject_cast<CChildFrame*>(windows[i]);
      QCOMPARE(child->pos(), QPoint(i * step, i * step));
      QVERIFY(AreaRect(test.frame()).contains(child->geometry()));
      // The whole 640 x 360 page in sight, no scroll bar.
      QCOMPARE(child->view()->viewport()->size(), QSize(640, 360));
      QVERIFY(!child->view()->horizontalScrollBar()->isVisible());
      QVERIFY(!child->view()->verticalScrollBar()->isVisible());
    }
    QCOMPARE(windows[1]->windowTitle(), QString("form.png - boxes removed"));
  }

  // A page larger than the area gets a window that reaches the area's
  // right and bottom margins from its cascade place.
  void ALargePageGetsAllTheRoomFromItsPlace() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    test.frame().resize(1000, 800);
    Settle();
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("small.png", ColourImage(100, 80), OutputFormat::kPng)));
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("a4.png", WhiteMonoImage(2480, 3508), OutputFormat::kPng)));
    Settle();
    CChildFrame* child = test.frame().activeChildFrame();
    const int step = test.frame().CascadeStep();
    QCOMPARE(child->pos(), QPoint(step, step));
    const QSize area = test.frame().mdiArea()->viewport()->size();
    QCOMPARE(child->geometry().right() + 1, area.width() - 12);
    QCOMPARE(child->geometry().bottom() + 1, area.height() - 12);
    QVERIFY(child->width() > area.width() / 2 && child->height() > area.height() / 2);
  }

  void CascadeKeepsTheWindowsSizes() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    test.frame().resize(1000, 800);
    Settle();
    for (int i = 0; i < 3; ++i) {
      QVERIFY(test.app().OpenDocumentFile(files.Write(
          QStringLiteral("p%1.png").arg(i), ColourImage(300 + 50 * i, 200), OutputFormat::kPng)));
    }
    Settle();
    const QList<QMdiSubWindow*> windows =
        test.frame().mdiArea()->subWindowList(QMdiArea::CreationOrder);
    QList<QSize> sizes;
    for (QMdiSubWindow* window : windows) {
      window->move(200, 150);  // scattered by the user
      sizes << window->size();
    }
    test.frame().action(demo::kWindowCascade)->trigger();
    Settle();
    const int step = test.frame().CascadeStep();
    const QList<QMdiSubWindow*> stacked =
        test.frame().mdiArea()->subWindowList(QMdiArea::StackingOrder);
    for (int i = 0; i < stacked.size(); ++i)
      QCOMPARE(stacked[i]->pos(), QPoint(i * step, i * step));
    for (int i = 0; i < windows.size(); ++i) QCOMPARE(windows[i]->size(), sizes[i]);
  }

  // A window moved beyond the area's edge can be scrolled back into sight.
  void TheAreaScrollsToWindowsOutsideIt() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("page.png", ColourImage(200, 100), OutputFormat::kPng)));
    CChildFrame* child = test.frame().activeChildFrame();
    QVERIFY(!test.frame().mdiArea()->horizontalScrollBar()->isVisible());
    child->move(test.frame().mdiArea()->viewport()->width() + 50, 10);
    Settle();
    QVERIFY(test.frame().mdiArea()->horizontalScrollBar()->isVisible());
  }

  void TheTitleNamesAMaximisedWindowOnce() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("page.png", ColourImage(200, 100), OutputFormat::kPng)));
    CChildFrame* child = test.frame().activeChildFrame();
    child->showMaximized();
    Settle();
    QCOMPARE(test.frame().windowTitle(), QString("Ostrel DEMO - page.png"));
    child->showNormal();
    Settle();
    QCOMPARE(test.frame().windowTitle(), QString("Ostrel DEMO - page.png"));
  }

  // The zoom through the keyboard, the View menu's commands and the
  // status bar's zoom pane.
  void ZoomCommands() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("a4.png", WhiteMonoImage(2480, 3508), OutputFormat::kPng)));
    Settle();
    CTarnelView* view = test.frame().activeView();
    auto* pane = test.frame().statusBar()->findChild<QLabel*>("zoomPane");
    QCOMPARE(pane->text(), QString("100 %"));
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(view->zoom(), (demo::ZoomRatio{3, 2}));
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view->zoom(), (demo::ZoomRatio{2, 3}));
    Settle();
    QCOMPARE(pane->text(), QString("67 %"));
    test.frame().action(demo::kViewFitPage)->trigger();
    Settle();
    QCOMPARE(view->zoomMode(), demo::ZoomMode::kFitPage);
    QVERIFY(test.frame().action(demo::kViewFitPage)->isChecked());
    QVERIFY(!test.frame().action(demo::kViewFitWidth)->isChecked());
    QVERIFY(view->totalSize().height() <= view->viewport()->height());
    test.frame().action(demo::kViewFitWidth)->trigger();
    Settle();
    QCOMPARE(view->totalSize().width(), view->viewport()->width());
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    Settle();
    QCOMPARE(view->totalSize(), QSize(2480, 3508));
    QCOMPARE(pane->text(), QString("100 %"));
    // The zoom is the view's own: the document and a second window keep theirs.
    test.frame().action(demo::kWindowNew)->trigger();
    Settle();
    QCOMPARE(test.frame().activeView()->zoom(), (demo::ZoomRatio{1, 1}));
    QCOMPARE(test.frame().activeDocument()->image().width, 2480);
  }
};

}  // namespace

std::unique_ptr<QObject> MakeWindowsSuite() {
  return std::make_unique<WindowsSuite>();
}

}  // namespace demo_test

#include "windows_test.moc"
