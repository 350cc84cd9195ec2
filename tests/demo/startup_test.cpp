// SPDX-License-Identifier: Apache-2.0
// Start-up without arguments and with image paths, and files dropped on the
// window.
#include <QCoreApplication>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "cmain_frame.h"
#include "ctarnel_doc.h"
#include "demo_fixture.h"
#include "menu_inspection.h"
#include "suites.h"

namespace demo_test {
namespace {

using imagekit::OutputFormat;

// Each test builds its own AppUnderTest, so no window, document or open file carries over from one
// test to the next; only stored settings could, and init clears those.
class StartupSuite : public QObject {
  Q_OBJECT
 private slots:
  // QTest calls init before every test function, so each start sees empty DemoSettings; that is
  // why the recent-file list checked below holds just the one path opened.
  void init() { DemoSettings().clear(); }

  void WithoutArgumentsNoDocumentAndTheShortMenu() {
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().documents().empty());
    QVERIFY(test.frame().mdiArea()->subWindowList().isEmpty());
    QVERIFY(test.frame().isVisible());
    // With no document open the frame shows menu 128; the next test expects 129 once a file is
    // open.
    QCOMPARE(test.frame().shownMenu(), 128);
    QCOMPARE(MenuTitles(test.frame()), QStringList({"&File", "&View", "&Help"}));
    QCOMPARE(test.frame().windowTitle(), QString("Ostrel DEMO"));
    QCOMPARE(QCoreApplication::organizationName(),
             QString("Local AppWizard-Generated Applications"));
    QCOMPARE(QCoreApplication::applicationName(), QString("Dunmere DEMO"));
    QVERIFY(test.script().messages.isEmpty());
  }

  void WithAPathThatFileIsOpened() {
    TestFiles files;
    const QString path =
        files.Write("colour.png", ColourImage(64, 48), imagekit::OutputFormat::kPng);
    AppUnderTest test;
    QVERIFY(test.Start({path}));
    // The expected count is written as std::size_t so that both QCOMPARE arguments have the same
    // type as documents().size().
    QCOMPARE(test.app().documents().size(), std::size_t{1});
    const CTarnelDoc& document = *test.app().documents().front();
    QVERIFY(document.HasImage());
    QCOMPARE(document.image().width, 64);
    QCOMPARE(document.image().height, 48);
    QCOMPARE(document.title(), QString("colour.png"));
    QCOMPARE(test.frame().shownMenu(), 129);
    QCOMPARE(test.frame().windowTitle(), QString("Ostrel DEMO - colour.png"));
    QCOMPARE(test.frame().mdiArea()->subWindowList().size(), 1);
    QVERIFY(test.frame().mdiArea()->subWindowList().front()->isVisible());
    // Opening from the command line also adds the path to the recent files; because init cleared
    // the settings, it is the only entry.
    QCOMPARE(test.app().recentFiles().entries(), QStringList({path}));
  }

  // Every file named opens in its own window; one that cannot be read is
  // reported and the others still open, in the order given.
  void EveryFileNamedOpensAndBadOnesAreReported() {
    TestFiles files;
    const QString first = files.Write("first.png", ColourImage(40, 30), OutputFormat::kPng);
    // The bytes are written as they stand, so the file exists but cannot be decoded.
    const QString broken = files.WriteBytes("broken.png", "not an image at all");
    // Path only names a file in the test folder and never creates it, so this one is missing on
    // disk.
    const QString missing = files.Path("missing.png");
    const QString last = files.Write("last.tif", FormImage(), OutputFormat::kTiffG4);
    AppUnderTest test;
    QVERIFY(test.Start({first, broken, missing, last}));
    QVERIFY(test.frame().isVisible());
    // One message for each bad file, in the order the paths were given; neither stops the files
    // after it from opening.
    QCOMPARE(test.script().messages.size(), 2);
    QVERIFY(test.script().messages[0].contains("broken.png"));
    QVERIFY(test.script().messages[1].contains("missing.png"));
    QCOMPARE(test.app().documents().size(), std::size_t{2});
    QCOMPARE(test.frame().mdiArea()->subWindowList().size(), 2);
    QCOMPARE(test.app().documents()[0]->title(), QString("first.png"));
    QCOMPARE(test.app().documents()[1]->title(), QString("last.tif"));
    // The last file opened is the active window.
    QCOMPARE(test.frame().activeDocument()->title(), QString("last.tif"));
  }

  // Files dropped on the main window open as if chosen with File > Open.
  void DroppedFilesOpen() {
    TestFiles files;
    const QString a = files.Write("a.png", ColourImage(40, 30), OutputFormat::kPng);
    const QString b = files.Write("b.png", GreyImage(40, 30), OutputFormat::kPng);
    AppUnderTest test;
    QVERIFY(test.Start());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    const QPoint inside = test.frame().rect().center();
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&test.frame(), &enter);
    // The frame must accept the drag-enter event, since a real drag delivers the drop only to a
    // widget that accepted it; the test then sends the drop itself.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&test.frame(), &drop);
    // Settle lets anything the drop left for the event loop finish before the documents are
    // counted.
    Settle();
    QCOMPARE(test.app().documents().size(), std::size_t{2});
    // The URLs open in the order they appear in the mime data.
    QCOMPARE(test.app().documents()[1]->title(), QString("b.png"));
  }
};

}  // namespace

// The suite is returned as a plain QObject so that AllSuites can list it by name and QTest::qExec
// can run it.
std::unique_ptr<QObject> MakeStartupSuite() {
  return std::make_unique<StartupSuite>();
}

}  // namespace demo_test

#include "startup_test.moc"
