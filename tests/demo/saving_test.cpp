// SPDX-License-Identifier: Apache-2.0
// Save and Save As write the document's image through the image layer in the
// format of the file's extension; Save never writes over the file a document
// was read from, and replacing a file asks first.
#include <sys/resource.h>

#include <QFile>
#include <QTest>
#include <csignal>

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

// Lowers the limit on the size of files this process writes while it
// lives; writing past it fails as a full disk does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(qint64 bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not the end of the process
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

class SavingSuite : public QObject {
  Q_OBJECT
 private slots:
  void init() { DemoSettings().clear(); }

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

  // A document of several pages saved to a format of one page: the user is
  // asked first. Declined, nothing is written; agreed, the page shown is
  // written and the document keeps its name and pages, so that the next
  // Save asks for a name again instead of writing one page over it.
  void SavingToAOnePageFormatAsksBeforeDroppingPages_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("declined") << false;
    QTest::newRow("agreed") << true;
  }
  void SavingToAOnePageFormatAsksBeforeDroppingPages() {
    QFETCH(bool, answer);
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* document = test.app().OpenDocumentFile(
        files.WritePages("pages.tif", ThreePages(), OutputFormat::kTiffG4));
    QVERIFY(document != nullptr);
    document->SetCurrentPage(1);
    test.script().fileToSave = files.Path("page.png");
    test.script().dropPagesAnswer = answer;
    test.frame().action(demo::kFileSaveAs)->trigger();
    Settle();
    QCOMPARE(test.script().dropPagesQuestions,
             QStringList({files.Path("page.png") + ": page 2 of 3"}));
    QCOMPARE(QFile::exists(files.Path("page.png")), answer);
    if (answer) QVERIFY(SamePixels(Reload(files.Path("page.png")), ThreePages()[1]));
    QCOMPARE(document->title(), QString("pages.tif"));
    QCOMPARE(document->pathName(), files.Path("pages.tif"));
    QCOMPARE(document->pageCount(), 3);

    test.script().fileToSave.clear();  // the user cancels this time
    test.frame().action(demo::kFileSave)->trigger();
    Settle();
    QCOMPARE(test.script().saveSuggestions.size(), 2);
    QVERIFY(test.script().saveSuggestions.back().endsWith("pages.tif"));
  }

  // A save the user agreed would replace a file, that then fails while
  // writing (here: the file size limit, as a full disk would), leaves the
  // old file as it was and no temporary file behind.
  void AFailedReplaceKeepsTheOldFile() {
    TestFiles files;
    const QByteArray old("the old file, kept");
    files.WriteBytes("out.png", old);
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("source.bmp", ColourImage(300, 200), OutputFormat::kBmp)));
    test.script().fileToSave = files.Path("out.png");
    test.script().replaceAnswer = true;
    {
      const FileSizeLimit limit(old.size() + 16);
      test.frame().action(demo::kFileSaveAs)->trigger();
      Settle();
    }
    QCOMPARE(test.script().replaceQuestions, QStringList({files.Path("out.png")}));
    QCOMPARE(test.script().messages.size(), 1);
    QCOMPARE(files.Read("out.png"), old);
    QCOMPARE(files.Names(), QStringList({"out.png", "source.bmp"}));
    QCOMPARE(test.frame().activeDocument()->title(), QString("source.bmp"));
  }

  // Pages of different depths saved to TIFF keep each its depth and pixels.
  void MixedDepthPagesKeepTheirDepths() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    test.app().OnFileNew();
    CTarnelDoc* document = test.frame().activeDocument();
    const std::vector<imagekit::Image> pages = {FormImage(), ColourImage(60, 40),
                                                GreyImage(50, 30)};
    document->SetPages(pages);
    document->UpdateAllViews(demo::kHintNewImage);
    test.script().fileToSave = files.Path("mixed.tif");
    test.frame().action(demo::kFileSaveAs)->trigger();
    Settle();
    QVERIFY2(test.script().messages.isEmpty(), qPrintable(test.script().messages.join('|')));
    QVERIFY(test.script().dropPagesQuestions.isEmpty());
    const imagekit::PagesResult saved =
        imagekit::LoadPages(QFile::encodeName(files.Path("mixed.tif")).toStdString());
    QCOMPARE(saved.pages.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      QCOMPARE(saved.pages[i].bitsPerPixel, pages[i].bitsPerPixel);
      QVERIFY(SamePixels(saved.pages[i], pages[i]));
    }
  }

  // Results are modified until saved: closing one asks, and the answer is
  // followed; documents read from files close without a question.
  void ClosingAnUnsavedResultAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("documentsLeft");
    QTest::addColumn<bool>("written");
    QTest::newRow("cancel") << int(demo::SaveChangesAnswer::kCancel) << 2 << false;
    QTest::newRow("discard") << int(demo::SaveChangesAnswer::kDiscard) << 1 << false;
    QTest::newRow("save") << int(demo::SaveChangesAnswer::kSave) << 1 << true;
  }
  void ClosingAnUnsavedResultAsks() {
    QFETCH(int, answer);
    QFETCH(int, documentsLeft);
    QFETCH(bool, written);
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* source =
        test.app().OpenDocumentFile(files.Write("form.png", FormImage(), OutputFormat::kPng));
    test.frame().action(demo::kRemoveBoxes)->trigger();
    Settle();
    CTarnelDoc* result = test.frame().activeDocument();
    QVERIFY(result->IsModified());
    QVERIFY(!source->IsModified());
    test.script().saveChangesAnswer = static_cast<demo::SaveChangesAnswer>(answer);
    test.script().fileToSave = files.Path("kept.tif");
    test.frame().action(demo::kFileClose)->trigger();
    Settle();
    QCOMPARE(test.script().saveChangesQuestions, QStringList({"form.png - boxes removed"}));
    QCOMPARE(static_cast<int>(test.app().documents().size()), documentsLeft);
    QCOMPARE(QFile::exists(files.Path("kept.tif")), written);
    // The source closes without a question.
    test.script().saveChangesAnswer = demo::SaveChangesAnswer::kCancel;
    if (documentsLeft == 2) {
      test.frame().ActivateChildFrame(
          qobject_cast<CChildFrame*>(source->views().front()->parentWidget()));
    }
    test.frame().action(demo::kFileClose)->trigger();
    Settle();
    QCOMPARE(static_cast<int>(test.app().documents().size()), documentsLeft - 1);
    QCOMPARE(test.script().saveChangesQuestions.size(), 1);
  }

  // Exit asks about every unsaved result; Cancel keeps the program running.
  void ExitAsksAboutEveryUnsavedResult() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* source =
        test.app().OpenDocumentFile(files.Write("form.png", FormImage(), OutputFormat::kPng));
    for (int run = 0; run < 2; ++run) {
      test.frame().ActivateChildFrame(
          qobject_cast<CChildFrame*>(source->views().front()->parentWidget()));
      test.frame().action(demo::kRemoveBoxes)->trigger();
      Settle();
    }
    QCOMPARE(test.app().documents().size(), std::size_t{3});
    test.script().saveChangesAnswer = demo::SaveChangesAnswer::kCancel;
    QVERIFY(!test.frame().close());
    QCOMPARE(test.script().saveChangesQuestions.size(), 1);
    QVERIFY(test.frame().isVisible());
    test.script().saveChangesAnswer = demo::SaveChangesAnswer::kDiscard;
    QVERIFY(test.frame().close());
    QCOMPARE(test.script().saveChangesQuestions.size(), 3);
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
