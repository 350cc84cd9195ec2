// SPDX-License-Identifier: Apache-2.0
// Pictures of the main window for a person to look at: a form and its
// cleaned result side by side, each fitted to its window. Written to the
// build tree, never compared. On a real X display (QT_QPA_PLATFORM=xcb,
// for example under Xvfb) the picture is taken from the screen itself.
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

#include "cchild_frame.h"
#include "cmain_frame.h"
#include "command_ids.h"
#include "ctarnel_view.h"
#include "demo_fixture.h"
#include "suites.h"

namespace demo_test {
namespace {

QImage PictureOf(QWidget& window) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (QGuiApplication::platformName() == "xcb" && screen != nullptr) {
    const QRect area = window.frameGeometry();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
  }
  return window.grab().toImage();
}

class ScreenshotsSuite : public QObject {
  Q_OBJECT
 private slots:
  void init() { DemoSettings().clear(); }

  void MainWindowWithFormAndResult() {
    AppUnderTest test;
    QVERIFY(test.Start());
    test.frame().move(0, 0);
    test.frame().resize(1200, 600);
    Settle();
    const QString form = QDir(OSTREL_SOURCE_DIR).filePath("samples/form-skewed.pbm");
    QVERIFY(test.app().OpenDocumentFile(form));
    // The result shows what was found: rows, boxes and erased pixels.
    test.frame().action(demo::kViewShowFoundRows)->setChecked(true);
    test.frame().action(demo::kRemoveBoxes)->trigger();
    Settle();
    // The form on the left, its result on the right, each fitted whole.
    const QSize area = test.frame().mdiArea()->viewport()->size();
    const QList<QMdiSubWindow*> windows =
        test.frame().mdiArea()->subWindowList(QMdiArea::CreationOrder);
    for (qsizetype i = 0; i < windows.size(); ++i) {
      const int half = area.width() / 2;
      windows[i]->setGeometry(static_cast<int>(i) * half, 0, half, area.height());
      test.frame().mdiArea()->setActiveSubWindow(windows[i]);
      test.frame().action(demo::kViewFitPage)->trigger();
    }
    Settle();
    QTest::qWait(300);  // a real display draws asynchronously
    const QString folder = OSTREL_DEMO_SCREENSHOT_DIR;
    QVERIFY(QDir().mkpath(folder));
    const QImage window = PictureOf(test.frame());
    QVERIFY(!window.isNull());
    QVERIFY(window.save(QDir(folder).filePath("main_window_form_and_result.png")));
    const QImage result = test.frame().activeView()->grab().toImage();
    QVERIFY(result.save(QDir(folder).filePath("result_view.png")));
  }
};

}  // namespace

std::unique_ptr<QObject> MakeScreenshotsSuite() {
  return std::make_unique<ScreenshotsSuite>();
}

}  // namespace demo_test

#include "screenshots_test.moc"
