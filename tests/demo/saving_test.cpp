// Save and Save As write the document's image through the image layer in the
// format of the file's extension.
#include <QFile>
#include <QTest>

#include "cmain_frame.h"
#include "command_ids.h"
#include "ctarnel_doc.h"
#include "demo_fixture.h"
#include "suites.h"

namespace demo_test {
namespace {

using imagekit::OutputFormat;

imagekit::Image Reload(const QString& path) {
  return imagekit::Load(QFile::encodeName(path).toStdString()).image;
}

bool SamePixels(const imagekit::Image& a, const imagekit::Image& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!(a.ColorAt(x, y) == b.ColorAt(x, y))) return false;
    }
  }
  return true;
}

class SavingSuite : public QObject {
  Q_OBJECT
 private slots:
  void init() { QSettings("Local AppWizard-Generated Applications", "Dunmere DEMO").clear(); }

  void SaveAsWritesTheChosenFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("oneBit");
    QTest::newRow("png, colour") << "out.png" << false;
    QTest::newRow("bmp, colour") << "out.bmp" << false;
    QTest::newRow("tif, 1 bit") << "out.tif" << true;
    QTest::newRow("pbm, 1 bit") << "out.pbm" << true;
  }
  void SaveAsWritesTheChosenFormat() {
    QFETCH(QString, name);
    QFETCH(bool, oneBit);
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    const imagekit::Image drawn = oneBit ? FormImage() : ColourImage(50, 40);
    QVERIFY(test.app().OpenDocumentFile(files.Write("source.png", drawn, OutputFormat::kPng)));
    const imagekit::Image shown = test.frame().activeDocument()->image();
    test.script().fileToSave = files.Path(name);
    test.frame().action(demo::kFileSaveAs)->trigger();
    Settle();
    QVERIFY(test.script().messages.isEmpty());
    const imagekit::Image saved = Reload(files.Path(name));
    QVERIFY(saved.valid());
    QVERIFY(SamePixels(saved, shown));
    if (oneBit) QCOMPARE(saved.bitsPerPixel, 1);
    CTarnelDoc* document = test.frame().activeDocument();
    QCOMPARE(document->title(), name);
    QCOMPARE(document->pathName(), files.Path(name));
    QCOMPARE(test.app().recentFiles().entries().front(), files.Path(name));
  }

  void SaveWritesBackToTheOpenedFile() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    const QString path = files.Write("page.bmp", ColourImage(30, 20), OutputFormat::kBmp);
    QVERIFY(test.app().OpenDocumentFile(path));
    QVERIFY(QFile::remove(path));  // Save must write the file anew
    test.frame().action(demo::kFileSave)->trigger();
    Settle();
    QVERIFY(test.script().messages.isEmpty());
    QVERIFY(SamePixels(Reload(path), ColourImage(30, 20)));
  }

  void SaveOfAnUnwritableFormatAsksForAName() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("scan.pcd", ColourImage(30, 20), OutputFormat::kPng)));
    test.script().fileToSave = files.Path("scan.png");
    test.frame().action(demo::kFileSave)->trigger();
    Settle();
    QVERIFY(SamePixels(Reload(files.Path("scan.png")), ColourImage(30, 20)));
  }

  void FailuresAreReported_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("unknown extension") << "out.xyz";
    QTest::newRow("folder that does not exist") << "missing/out.png";
  }
  void FailuresAreReported() {
    QFETCH(QString, target);
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("page.png", ColourImage(30, 20), OutputFormat::kPng)));
    test.script().fileToSave = files.Path(target);
    test.frame().action(demo::kFileSaveAs)->trigger();
    Settle();
    QCOMPARE(test.script().messages.size(), 1);
    QVERIFY(!test.script().messages.front().isEmpty());
    QVERIFY(!QFile::exists(files.Path(target)));
    QCOMPARE(test.frame().activeDocument()->title(), QString("page.png"));
  }

  void ADocumentWithoutImageHasNothingToSave() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    test.app().OnFileNew();
    test.script().fileToSave = files.Path("empty.png");
    test.frame().action(demo::kFileSave)->trigger();
    QCOMPARE(test.script().messages, QStringList({"The document has no image to save."}));
    QVERIFY(!QFile::exists(files.Path("empty.png")));
  }
};

}  // namespace

std::unique_ptr<QObject> MakeSavingSuite() {
  return std::make_unique<SavingSuite>();
}

}  // namespace demo_test

#include "saving_test.moc"
