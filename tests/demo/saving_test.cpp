// Save and Save As write the document's image through the image layer in the
// format of the file's extension; Save never writes over the file a document
// was read from, and replacing a file asks first.
#include <QFile>
#include <QTest>

#include "cmain_frame.h"
#include "command_ids.h"
#include "ctarnel_doc.h"
#include "ctarnel_view.h"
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

  // Save on a document read from a file never writes that file: it offers
  // Save As, and choosing the same file asks before replacing it.
  void SaveNeverTouchesAnOpenedFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("3-page G4 TIFF") << "pages.tif";
    QTest::newRow("JPEG") << "photo.jpg";
    QTest::newRow("1-bit PNG") << "form.png";
  }
  void SaveNeverTouchesAnOpenedFile() {
    QFETCH(QString, name);
    TestFiles files;
    if (name.endsWith(".tif")) files.WritePages(name, ThreePages(), OutputFormat::kTiffG4);
    if (name.endsWith(".jpg")) files.Write(name, ColourImage(64, 48), OutputFormat::kJpeg);
    if (name.endsWith(".png")) files.Write(name, FormImage(), OutputFormat::kPng);
    const QByteArray before = files.Read(name);
    QVERIFY(!before.isEmpty());
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(files.Path(name)));
    Settle();

    // Ctrl+S, then the user cancels the Save As dialog it brings up.
    QTest::keyClick(test.frame().activeView(), Qt::Key_S, Qt::ControlModifier);
    Settle();
    QCOMPARE(test.script().saveSuggestions.size(), 1);
    QCOMPARE(files.Read(name), before);

    // The user picks the opened file itself and declines to replace it.
    test.script().fileToSave = files.Path(name);
    test.frame().action(demo::kFileSave)->trigger();
    Settle();
    QCOMPARE(test.script().replaceQuestions, QStringList({files.Path(name)}));
    QCOMPARE(files.Read(name), before);
    QCOMPARE(files.Names(), QStringList({name}));
    QVERIFY(test.script().messages.isEmpty());
  }

  // Once the program has written a file for the document, Save writes it
  // again without asking.
  void SaveAfterSaveAsWritesInPlace() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("page.bmp", ColourImage(30, 20), OutputFormat::kBmp)));
    test.script().fileToSave = files.Path("copy.png");
    test.frame().action(demo::kFileSaveAs)->trigger();
    Settle();
    QVERIFY(QFile::remove(files.Path("copy.png")));  // Save must write the file anew
    test.frame().action(demo::kFileSave)->trigger();
    Settle();
    QCOMPARE(test.script().saveSuggestions.size(), 1);
    QVERIFY(test.script().replaceQuestions.isEmpty());
    QVERIFY(test.script().messages.isEmpty());
    QVERIFY(SamePixels(Reload(files.Path("copy.png")), ColourImage(30, 20)));
  }

  // Save As proposes a lossless format: TIFF for 1 bit, PNG otherwise.
  void SaveAsProposesALosslessFormat_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("command");       // 0: none, else the command run on the source
    QTest::addColumn<QString>("expected");  // relative to the test folder, or a bare name
    QTest::newRow("JPEG photo") << "photo.jpg" << 0 << "@/photo.png";
    QTest::newRow("1-bit PNG") << "form.png" << 0 << "@/form.tif";
    // Results go beside their source, named after it.
    QTest::newRow("Remove Boxes result")
        << "form.png" << int(demo::kRemoveBoxes) << "@/form.clean.tif";
    QTest::newRow("Decrease Color Depth result")
        << "photo.jpg" << int(demo::kDecreaseColorDepth) << "@/photo.mono.tif";
    QTest::newRow("3-page TIFF: TIFF keeps every page") << "pages.tif" << 0 << "@/pages.tif";
    QTest::newRow("3-page colour TIFF") << "colour.tif" << 0 << "@/colour.tif";
  }
  void SaveAsProposesALosslessFormat() {
    QFETCH(QString, source);
    QFETCH(int, command);
    QFETCH(QString, expected);
    TestFiles files;
    if (source.endsWith(".jpg")) files.Write(source, ColourImage(64, 48), OutputFormat::kJpeg);
    if (source.endsWith(".png")) files.Write(source, FormImage(), OutputFormat::kPng);
    if (source == "pages.tif") files.WritePages(source, ThreePages(), OutputFormat::kTiffG4);
    if (source == "colour.tif") {
      files.WritePages(source, {ColourImage(40, 30), ColourImage(50, 20), GreyImage(30, 30)},
                       OutputFormat::kTiff);
    }
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(files.Path(source)));
    if (command != 0) test.frame().action(command)->trigger();
    Settle();
    test.frame().action(demo::kFileSave)->trigger();
    Settle();
    if (expected.startsWith("@/")) expected = files.Path(expected.mid(2));
    QCOMPARE(test.script().saveSuggestions, QStringList({expected}));
  }

  // The result saved under a name without extension gets the extension of
  // the selected filter and is written without loss.
  void ANameWithoutExtensionGetsTheFiltersExtension_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("TIFF") << 0 << "result.tif";
    QTest::newRow("PNG") << 1 << "result.png";
    QTest::newRow("BMP") << 3 << "result.bmp";
  }
  void ANameWithoutExtensionGetsTheFiltersExtension() {
    QFETCH(int, filter);
    QFETCH(QString, written);
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(files.Write("form.png", FormImage(), OutputFormat::kPng)));
    test.frame().action(demo::kRemoveBoxes)->trigger();
    Settle();
    const imagekit::Image result = test.frame().activeDocument()->image();
    test.script().fileToSave = files.Path("result");
    test.script().saveFilter = filter;
    test.frame().action(demo::kFileSave)->trigger();
    Settle();
    QVERIFY2(test.script().messages.isEmpty(), qPrintable(test.script().messages.join('|')));
    QVERIFY(SamePixels(Reload(files.Path(written)), result));
    QCOMPARE(test.frame().activeDocument()->title(), written);
  }

  void ReplacingAFileAsksFirst_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("declined") << false;
    QTest::newRow("accepted") << true;
  }
  void ReplacingAFileAsksFirst() {
    QFETCH(bool, answer);
    TestFiles files;
    const QByteArray old("kept unless replaced");
    files.WriteBytes("out.tif", old);
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(files.Write("form.png", FormImage(), OutputFormat::kPng)));
    test.script().fileToSave = files.Path("out");  // the TIFF filter adds ".tif"
    test.script().saveFilter = 0;
    test.script().replaceAnswer = answer;
    test.frame().action(demo::kFileSaveAs)->trigger();
    Settle();
    QCOMPARE(test.script().replaceQuestions, QStringList({files.Path("out.tif")}));
    if (answer) {
      QVERIFY(SamePixels(Reload(files.Path("out.tif")), FormImage()));
    } else {
      QCOMPARE(files.Read("out.tif"), old);
      QCOMPARE(test.frame().activeDocument()->title(), QString("form.png"));
    }
  }

  // Save As of a multi-page TIFF to TIFF keeps every page.
  void SaveAsKeepsEveryPageOfATiff() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.WritePages("pages.tif", ThreePages(), OutputFormat::kTiffG4)));
    test.script().fileToSave = files.Path("copy.tif");
    test.frame().action(demo::kFileSaveAs)->trigger();
    Settle();
    const imagekit::PagesResult copy =
        imagekit::LoadPages(QFile::encodeName(files.Path("copy.tif")).toStdString());
    QCOMPARE(copy.pages.size(), std::size_t{3});
    for (std::size_t i = 0; i < 3; ++i) QVERIFY(SamePixels(copy.pages[i], ThreePages()[i]));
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
