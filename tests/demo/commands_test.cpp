// SPDX-License-Identifier: Apache-2.0
// Decrease Color Depth and Remove Boxes: each makes a new document and leaves
// its source alone; Remove Boxes shows exactly what the library returns.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <cstring>

#include "cmain_frame.h"
#include "command_ids.h"
#include "ctarnel_doc.h"
#include "ctarnel_view.h"
#include "demo_fixture.h"
#include "found_rows_overlay.h"
#include "ostrel/ostrel.h"
#include "removal_run.h"
#include "suites.h"

namespace demo_test {
namespace {

using imagekit::OutputFormat;

// Writes the value's bytes low first; for example, 40 becomes the bytes 40, 0, 0, 0.
void PutLe32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetLe32(const std::uint8_t* at) {
  // The top byte is cast to 32 bits before the shift, so a value of 0x80 or more is not shifted
  // into the sign bit of an int.
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// What the library makes of a 1-bit image: ink (true) per pixel, read
// straight from the result block. The input block is built here by hand,
// bottom-up, with the image's own palette.
std::vector<std::vector<bool>> LibraryInk(const imagekit::Image& image) {
  // Rows are padded to whole 32-bit words: width 90 needs 3 words, so 12 bytes per row.
  const int stride = 4 * ((image.width + 31) / 32);
  // The 48 bytes are a 40-byte BITMAPINFOHEADER and two 4-byte palette entries, followed by the
  // rows.
  const std::size_t size = 48 + static_cast<std::size_t>(stride) * image.height;
  GMEM_HANDLE input = gmem_alloc(size);
  auto* bytes = static_cast<std::uint8_t*>(gmem_lock(input));
  // In order, the header size, width and positive height (which means rows stored bottom-up), one
  // plane at 12, one bit per pixel at 14, and two colours used at 32.
  PutLe32(bytes, 40);
  PutLe32(bytes + 4, static_cast<std::uint32_t>(image.width));
  PutLe32(bytes + 8, static_cast<std::uint32_t>(image.height));
  bytes[12] = 1;
  bytes[14] = 1;
  PutLe32(bytes + 32, 2);
  for (int entry = 0; entry < 2; ++entry) {
    const imagekit::Rgb colour = image.palette[static_cast<std::size_t>(entry)];
    // DIB palette entries are stored blue, green, red, then one reserved byte.
    bytes[40 + 4 * entry] = colour.blue;
    bytes[41 + 4 * entry] = colour.green;
    bytes[42 + 4 * entry] = colour.red;
  }
  for (int y = 0; y < image.height; ++y) {
    // Image row y goes to block row height-1-y, to match the bottom-up order the positive height
    // declares.
    std::memcpy(bytes + 48 + static_cast<std::size_t>(image.height - 1 - y) * stride,
                image.pixels.data() + static_cast<std::size_t>(y) * image.stride,
                static_cast<std::size_t>(stride));
  }
  gmem_unlock(input);

  OSR_Session* session = OSR_Init();
  const int32_t code = OSR_Run(session, input, nullptr);
  std::vector<std::vector<bool>> ink;
  // The result is fetched even after a failed run, but it is read only when the code is OK and a
  // block came back.
  GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
  if (code == OSR_OK && result != nullptr) {
    const auto* out = static_cast<const std::uint8_t*>(gmem_lock(result));
    const auto height = static_cast<std::int32_t>(GetLe32(out + 8));
    // The sign of the result's height decides its row order, so both bottom-up and top-down
    // results are read correctly.
    const bool bottomUp = height > 0;
    ink.assign(static_cast<std::size_t>(image.height),
               std::vector<bool>(static_cast<std::size_t>(image.width)));
    for (int y = 0; y < image.height; ++y) {
      const int row = bottomUp ? image.height - 1 - y : y;
      // The input's stride is reused, as the result has the same width.
      const std::uint8_t* line = out + 48 + static_cast<std::size_t>(row) * stride;
      for (int x = 0; x < image.width; ++x) {
        ink[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
            (line[x / 8] & (0x80 >> (x % 8))) != 0;  // the result's set bits are ink
      }
    }
    gmem_unlock(result);
  }
  // The result, the session and the input block are all released on every path. A failed run
  // returns an empty vector, which callers test with empty().
  OSR_DestroyRemoveBoxesImage(result);
  OSR_Done(session);
  gmem_free(input);
  return ink;
}

// The ink vector must have the shown image's size; every pixel where the two disagree about ink is
// counted.
int CountDifferences(const imagekit::Image& shown, const std::vector<std::vector<bool>>& ink) {
  int differences = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      if (IsInk(shown, x, y) != ink[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
        ++differences;
      }
    }
  }
  return differences;
}

class CommandsSuite : public QObject {
  Q_OBJECT
 private slots:
  // Settings are cleared before each test, so a remembered mode or zoom from one test does not
  // reach the next.
  void init() { DemoSettings().clear(); }

  void DecreaseColorDepth_data() {
    QTest::addColumn<int>("bits");
    QTest::newRow("colour") << 24;
    QTest::newRow("grey") << 8;
  }
  void DecreaseColorDepth() {
    QFETCH(int, bits);
    TestFiles files;
    const imagekit::Image drawn = bits == 24 ? ColourImage(90, 70) : GreyImage(90, 70);
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* source =
        test.app().OpenDocumentFile(files.Write("source.png", drawn, OutputFormat::kPng));
    QVERIFY(source != nullptr);
    const imagekit::Image before = source->image();
    // The command is enabled on a colour or grey page.
    QVERIFY(test.frame().action(demo::kDecreaseColorDepth)->isEnabled());

    test.frame().action(demo::kDecreaseColorDepth)->trigger();
    Settle();

    // A second document appears, the result; the source stays open.
    QCOMPARE(test.app().documents().size(), std::size_t{2});
    CTarnelDoc* mono = test.frame().activeDocument();
    QVERIFY(mono != source);
    QCOMPARE(mono->title(), QString("source.png - mono image"));
    // The result is new and unsaved, so it has no file path.
    QVERIFY(mono->pathName().isEmpty());
    QCOMPARE(mono->image().bitsPerPixel, 1);
    QCOMPARE(mono->image().palette.at(0), (imagekit::Rgb{0, 0, 0}));
    QCOMPARE(mono->image().palette.at(1), (imagekit::Rgb{255, 255, 255}));
    QCOMPARE(mono->image().width, before.width);
    QCOMPARE(mono->image().height, before.height);
    int wrong = 0;
    for (int y = 0; y < before.height; ++y) {
      for (int x = 0; x < before.width; ++x) {
        const imagekit::Rgb colour = before.ColorAt(x, y);
        // The sum of the three channels picks the index: up to 382 is index 0 (black), above is
        // index 1. Grey 127 sums to 381 and goes to 0; grey 128 sums to 384 and goes to 1.
        const int expectedIndex = colour.red + colour.green + colour.blue <= 382 ? 0 : 1;
        if (mono->image().IndexAt(x, y) != expectedIndex) ++wrong;
      }
    }
    QCOMPARE(wrong, 0);
    QVERIFY(source->image() == before);
    // On the new 1-bit page the commands swap: Decrease Color Depth turns off and Remove Boxes
    // turns on.
    QVERIFY(!test.frame().action(demo::kDecreaseColorDepth)->isEnabled());
    QVERIFY(test.frame().action(demo::kRemoveBoxes)->isEnabled());
  }

  void RemoveBoxesShowsWhatTheLibraryReturns() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* source =
        test.app().OpenDocumentFile(files.Write("form.png", FormImage(), OutputFormat::kPng));
    QVERIFY(source != nullptr);
    QCOMPARE(source->image().bitsPerPixel, 1);
    const imagekit::Image before = source->image();
    // The expected ink is computed from the same page before the command runs.
    const auto expected = LibraryInk(before);
    QVERIFY(!expected.empty());
    // The count is taken after LibraryInk, which frees its own blocks, so only the command's
    // blocks matter.
    const std::size_t blocksBefore = gmem_live_blocks();

    test.frame().action(demo::kRemoveBoxes)->trigger();
    Settle();

    QCOMPARE(gmem_live_blocks(), blocksBefore);  // every block of the run was freed
    QCOMPARE(test.app().documents().size(), std::size_t{2});
    CTarnelDoc* cleaned = test.frame().activeDocument();
    QCOMPARE(cleaned->title(), QString("form.png - boxes removed"));
    QCOMPARE(cleaned->image().width, before.width);
    QCOMPARE(cleaned->image().height, before.height);
    QCOMPARE(cleaned->image().bitsPerPixel, 1);
    QCOMPARE(CountDifferences(cleaned->image(), expected), 0);
    QVERIFY(source->image() == before);
  }

  void AFailedRunShowsNothingAndFreesEverything() {
    // An image the layer cannot copy into a block: the library refuses the
    // missing block, no result comes back and no block is left behind.
    imagekit::Image unusable = WhiteMonoImage(16, 16);
    // A width of 0 makes the page one the layer cannot copy into a block.
    unusable.width = 0;
    const std::size_t blocksBefore = gmem_live_blocks();
    QVERIFY(!demo::RemoveBoxesWithLibrary(unusable).has_value());
    QCOMPARE(gmem_live_blocks(), blocksBefore);
    // The second call shows that a run that works also leaves the block count as it was.
    QVERIFY(demo::RemoveBoxesWithLibrary(WhiteMonoImage(16, 16)).has_value());
    QCOMPARE(gmem_live_blocks(), blocksBefore);
  }

  void RemoveBoxesOnAMonoImageGivesWhiteAtIndexZero() {
    // The chain of both commands: a colour form becomes a 1-bit image with
    // index 0 black, and the library returns it with index 0 white.
    TestFiles files;
    imagekit::Image colourForm = ColourImage(FormImage().width, FormImage().height);
    const imagekit::Image form = FormImage();
    for (int y = 0; y < form.height; ++y) {
      for (int x = 0; x < form.width; ++x) {
        // Three bytes per pixel, so the offset is the row start plus 3x.
        const auto at = static_cast<std::size_t>(y * colourForm.stride + 3 * x);
        // Ink becomes grey 20 (sum 60) and paper grey 235 (sum 705), on either side of the 382
        // limit, so the mono page has the form's ink at index 0.
        const std::uint8_t level = IsInk(form, x, y) ? 20 : 235;
        colourForm.pixels[at] = colourForm.pixels[at + 1] = colourForm.pixels[at + 2] = level;
      }
    }
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(files.Write("form.bmp", colourForm, OutputFormat::kBmp)));
    // The handlers are called directly instead of through their actions.
    test.app().OnDecreaseColorDepth();
    Settle();
    CTarnelDoc* mono = test.frame().activeDocument();
    QCOMPARE(mono->title(), QString("form.bmp - mono image"));
    QCOMPARE(mono->image().palette.at(0), (imagekit::Rgb{0, 0, 0}));
    const auto expected = LibraryInk(mono->image());

    test.app().OnRemoveBoxes();
    Settle();
    CTarnelDoc* cleaned = test.frame().activeDocument();
    QCOMPARE(cleaned->title(), QString("form.bmp - mono image - boxes removed"));
    // The result's palette is flipped, but CountDifferences compares ink, not indices, so it still
    // matches the library.
    QCOMPARE(cleaned->image().palette.at(0), (imagekit::Rgb{255, 255, 255}));
    QCOMPARE(CountDifferences(cleaned->image(), expected), 0);
    QCOMPARE(test.app().documents().size(), std::size_t{3});
  }

  // Remove Boxes says what it found, in either mode: the rows and erased
  // pixels of the run, or that it found none.
  void RemoveBoxesSaysWhatItFound_data() {
    QTest::addColumn<bool>("enhanced");
    QTest::addColumn<bool>("boxes");
    QTest::newRow("classic, a form") << false << true;
    QTest::newRow("enhanced, a form") << true << true;
    QTest::newRow("classic, a blank page") << false << false;
    QTest::newRow("enhanced, a blank page") << true << false;
  }
  void RemoveBoxesSaysWhatItFound() {
    QFETCH(bool, enhanced);
    QFETCH(bool, boxes);
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    const imagekit::Image page = boxes ? FormImage() : WhiteMonoImage(300, 200);
    CTarnelDoc* source =
        test.app().OpenDocumentFile(files.Write("form.tif", page, OutputFormat::kTiffG4));
    QVERIFY(source != nullptr);
    // The mode is set before the trigger; setChecked does not run the command.
    test.frame().action(demo::kRemoveBoxesEnhanced)->setChecked(enhanced);
    test.frame().action(demo::kRemoveBoxes)->trigger();
    Settle();
    CTarnelDoc* result = test.frame().activeDocument();
    QVERIFY(result != source);
    const demo::RemovalFindings* found = result->findings();
    QVERIFY(found != nullptr);
    QCOMPARE(found->enhanced, enhanced);
    const QString message = test.frame().statusBar()->currentMessage();
    if (!boxes) {
      QCOMPARE(message, QString("No box rows found"));
      QVERIFY(found->rows.empty());
      return;
    }
    // The form has two rows of boxes, so two rows are found.
    QCOMPARE(found->rows.size(), std::size_t{2});
    const QRegularExpression summary("^2 rows, (\\d+) pixels erased, \\d+ ms$");
    const QRegularExpressionMatch match = summary.match(message);
    QVERIFY2(match.hasMatch(), qPrintable(message));
    // The count is that of the pixels that were ink and are no more.
    std::int64_t differences = 0;
    // ErasedRuns fills differences with the number of pixels that were ink in the source and are
    // not in the result.
    demo::ErasedRuns(source->image(), result->image(), differences);
    QVERIFY(differences > 0);
    QCOMPARE(match.captured(1).toLongLong(), differences);
    QCOMPARE(found->erasedPixels, differences);
    // Off, the five functions' result exactly.
    if (!enhanced) QCOMPARE(CountDifferences(result->image(), LibraryInk(source->image())), 0);
  }

  // The mode is a check mark under Remove Boxes, kept for the next start.
  void EnhancedRulesIsRemembered() {
    {
      // The first app's scope ends here, so it has closed before the second one starts and reads
      // the stored check mark.
      AppUnderTest test;
      QVERIFY(test.Start());
      // It starts unchecked because init cleared the settings.
      QVERIFY(!test.frame().action(demo::kRemoveBoxesEnhanced)->isChecked());
      test.frame().action(demo::kRemoveBoxesEnhanced)->trigger();
    }
    AppUnderTest again;
    QVERIFY(again.Start());
    QVERIFY(again.frame().action(demo::kRemoveBoxesEnhanced)->isChecked());
  }

  // Results keep the resolution of their source, on screen, in print and in
  // the saved file.
  void ResultsKeepTheSourcesResolution_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("Remove Boxes") << int(demo::kRemoveBoxes);
    QTest::newRow("Decrease Color Depth") << int(demo::kDecreaseColorDepth);
  }
  void ResultsKeepTheSourcesResolution() {
    QFETCH(int, command);
    TestFiles files;
    // Remove Boxes needs a 1-bit page, so it gets the form; Decrease Color Depth gets a colour
    // page.
    imagekit::Image page = command == demo::kRemoveBoxes ? FormImage() : ColourImage(200, 100);
    page.dpiX = page.dpiY = 200;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(files.Write("page.tif", page, OutputFormat::kTiff)));
    test.frame().action(command)->trigger();
    Settle();
    CTarnelDoc* result = test.frame().activeDocument();
    QCOMPARE(result->image().dpiX, 200);
    QCOMPARE(result->image().dpiY, 200);
    // The script supplies the name the Save As dialog would have asked for.
    test.script().fileToSave = files.Path("result.tif");
    test.frame().action(demo::kFileSaveAs)->trigger();
    Settle();
    const imagekit::Image saved =
        imagekit::Load(QFile::encodeName(files.Path("result.tif")).toStdString()).image;
    QCOMPARE(saved.dpiX, 200);
    QCOMPARE(saved.dpiY, 200);
  }

  // The status bar describes the page shown; Remove Boxes, greyed on a grey
  // or colour page, says what it needs; Copy puts the page on the clipboard.
  void TheStatusBarAndTheCommandsExplainThemselves_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("description");
    QTest::newRow("1 bit") << 1 << "640 x 360, 1 bit, 300 dpi";
    QTest::newRow("colour") << 24 << "90 x 70, 24 bits, 96 dpi";
    QTest::newRow("grey, no resolution") << 8 << "90 x 70, 8 bits, no resolution";
  }
  void TheStatusBarAndTheCommandsExplainThemselves() {
    QFETCH(int, bits);
    QFETCH(QString, description);
    AppUnderTest test;
    QVERIFY(test.Start());
    test.app().OnFileNew();
    CTarnelDoc* document = test.frame().activeDocument();
    const imagekit::Image page = bits == 1    ? FormImage()
                                 : bits == 24 ? ColourImage(90, 70)
                                              : GreyImage(90, 70);
    document->SetImage(page);
    // The views and the interface are refreshed by hand, since the image was set directly and not
    // through a command.
    document->UpdateAllViews(demo::kHintNewImage);
    Settle();
    test.frame().RefreshUserInterface();
    QCOMPARE(test.frame().statusBar()->findChild<QLabel*>("imagePane")->text(), description);
    QAction* remove = test.frame().action(demo::kRemoveBoxes);
    // Remove Boxes is enabled only on the 1-bit page, and only then does its tip drop the "needs"
    // wording.
    QCOMPARE(remove->isEnabled(), bits == 1);
    if (bits != 1) {
      QVERIFY(remove->statusTip().contains("needs a 1-bit page"));
      QVERIFY(remove->statusTip().contains("Color > Decrease Color Depth"));
    } else {
      QVERIFY(!remove->statusTip().contains("needs"));
    }
    QVERIFY(test.frame().action(demo::kEditCopy)->isEnabled());
    test.frame().action(demo::kEditCopy)->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(page.width, page.height));
    // The bottom-right pixel on the clipboard must show the page's own colour there.
    const imagekit::Rgb corner = page.ColorAt(page.width - 1, page.height - 1);
    QCOMPARE(QColor(copied.pixel(page.width - 1, page.height - 1)),
             QColor(corner.red, corner.green, corner.blue));
  }

  // View > Show Found Rows draws over a result the rows found (blue) and
  // the pixels erased (red); off, the page alone.
  void ShowFoundRowsDrawsTheRowsAndTheErasedPixels() {
    // A zoom of 1/1 keeps page pixels and screen pixels one to one, so the counts and the middle
    // point below are reliable.
    DemoSettings().setValue("View/Zoom", "1/1");
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(files.Write("form.png", FormImage(), OutputFormat::kPng)));
    test.frame().action(demo::kRemoveBoxes)->trigger();
    Settle();
    CTarnelView* view = test.frame().activeView();
    const demo::RemovalFindings* found = view->document().findings();
    QVERIFY(found != nullptr && !found->erased.empty());
    const auto count = [](const QImage& image, const QColor& colour) {
      int n = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
      }
      return n;
    };
    // Grabbed before the option is on: neither colour may appear yet.
    const QImage plain = view->viewport()->grab().toImage();
    QCOMPARE(count(plain, demo::kErasedPixelColour), 0);
    QCOMPARE(count(plain, demo::kFoundRowColour), 0);

    test.frame().action(demo::kViewShowFoundRows)->trigger();
    QVERIFY(view->showsFoundRows());
    const QImage shown = view->viewport()->grab().toImage();
    QVERIFY(count(shown, demo::kErasedPixelColour) > 100);
    QVERIFY(count(shown, demo::kFoundRowColour) > 100);
    // An erased pixel away from the rows' outlines is red where it was.
    const demo::ErasedRun& run = found->erased[found->erased.size() / 2];
    // The middle of a run from the middle of the erased list is mapped to the viewport, where it
    // may lie under a row outline, so either colour is accepted.
    const QPoint at = view->ViewPointOf(QPoint((run.left + run.right) / 2, run.y));
    QVERIFY(shown.pixelColor(at) == demo::kErasedPixelColour ||
            shown.pixelColor(at) == demo::kFoundRowColour);
    // Cells are drawn whenever the engine reports them.
    std::size_t cells = 0;
    for (const auto& row : found->rows) cells += row.cells.size();
    // Cells are only checked when the engine reported at least one.
    if (cells > 0) QVERIFY(count(shown, demo::kFoundCellColour) > 0);
    // The source page has no findings: nothing is drawn over it.
    QCOMPARE(test.app().documents().front()->findings(), nullptr);
  }
};

}  // namespace

// The suite is handed to the caller as a QObject, which owns it from then on.
std::unique_ptr<QObject> MakeCommandsSuite() {
  return std::make_unique<CommandsSuite>();
}

}  // namespace demo_test

#include "commands_test.moc"
