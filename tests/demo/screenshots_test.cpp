// Pictures of the main window for a person to look at: a form and its
// cleaned result side by side. Written to the build tree, never compared.
#include <QDir>
#include <QMdiArea>
#include <QTest>

#include "cmain_frame.h"
#include "command_ids.h"
#include "ctarnel_view.h"
#include "demo_fixture.h"
#include "suites.h"

namespace demo_test {
namespace {

class ScreenshotsSuite : public QObject {
  Q_OBJECT
 private slots:
  void init() { QSettings("Local AppWizard-Generated Applications", "Dunmere DEMO").clear(); }

  void MainWindowWithFormAndResult() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    test.frame().resize(1400, 700);
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("form.png", FormImage(), imagekit::OutputFormat::kPng)));
    test.frame().action(demo::kRemoveBoxes)->trigger();
    test.frame().action(demo::kWindowTile)->trigger();
    Settle();
    const QString folder = OSTREL_DEMO_SCREENSHOT_DIR;
    QVERIFY(QDir().mkpath(folder));
    const QImage window = test.frame().grab().toImage();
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
