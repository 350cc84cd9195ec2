// Start-up without arguments and with an image path.
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "cmain_frame.h"
#include "ctarnel_doc.h"
#include "demo_fixture.h"
#include "menu_inspection.h"
#include "suites.h"

namespace demo_test {
namespace {

class StartupSuite : public QObject {
  Q_OBJECT
 private slots:
  void init() { QSettings("Local AppWizard-Generated Applications", "Dunmere DEMO").clear(); }

  void WithoutArgumentsNoDocumentAndTheShortMenu() {
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().documents().empty());
    QVERIFY(test.frame().mdiArea()->subWindowList().isEmpty());
    QVERIFY(test.frame().isVisible());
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
    QCOMPARE(test.app().recentFiles().entries(), QStringList({path}));
  }

  void WithAFileThatCannotBeReadStartUpFails() {
    TestFiles files;
    const QString path = files.WriteBytes("broken.png", "not an image at all");
    AppUnderTest test;
    QVERIFY(!test.Start({path}));
    QCOMPARE(test.script().messages.size(), 1);
    QVERIFY(test.app().documents().empty());
    // No half-made window is left behind the message.
    QVERIFY(!test.frame().isVisible());
    QVERIFY(test.frame().mdiArea()->subWindowList().isEmpty());
  }
};

}  // namespace

std::unique_ptr<QObject> MakeStartupSuite() {
  return std::make_unique<StartupSuite>();
}

}  // namespace demo_test

#include "startup_test.moc"
