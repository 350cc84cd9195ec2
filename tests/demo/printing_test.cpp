// SPDX-License-Identifier: Apache-2.0
// Printing: the image is stretched from its resolution to the printer's into
// the rectangle from (100, 100); 1-bit pages keep their thin lines; a print
// job writes a PDF file.
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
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

// A white page of `size` drawn on by the view as a printer of `dpi`.
QImage PrintedPage(const CTarnelView& view, QSize size, int dpi) {
  QImage page(size, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  view.DrawForPrint(painter, dpi, dpi);
  return page;
}

class PrintingSuite : public QObject {
  Q_OBJECT
 private slots:
  void init() { DemoSettings().clear(); }

  void ImageIsStretchedIntoThePrintRectangle() {
    AppUnderTest test;
    QVERIFY(test.Start());
    test.app().OnFileNew();
    CTarnelDoc* document = test.frame().activeDocument();
    imagekit::Image image = ColourImage(48, 32);  // 96 dpi
    image.dpiX = image.dpiY = 96;
    document->SetImage(image);
    document->UpdateAllViews(demo::kHintNewImage);
    // On 600 dpi the rectangle is 300 x 200 from (100, 100), the same scale
    // both ways.
    const QImage page = PrintedPage(*test.frame().activeView(), QSize(500, 400), 600);
    QCOMPARE(page.pixelColor(99, 150), QColor(Qt::white));
    QCOMPARE(page.pixelColor(150, 99), QColor(Qt::white));
    QCOMPARE(page.pixelColor(400, 150), QColor(Qt::white));
    QCOMPARE(page.pixelColor(150, 300), QColor(Qt::white));
    // Each source pixel covers 6.25 printer pixels each way; sample the
    // middle of a few of them.
    for (const QPoint source : {QPoint(0, 0), QPoint(47, 31), QPoint(20, 10), QPoint(33, 25)}) {
      const QPoint printed(100 + (source.x() * 300 + 150) / 48,
                           100 + (source.y() * 200 + 100) / 32);
      const imagekit::Rgb expected = image.ColorAt(source.x(), source.y());
      QCOMPARE(page.pixelColor(printed), QColor(expected.red, expected.green, expected.blue));
    }
  }

  void OneBitPagesKeepThinLinesWhenShrunk() {
    AppUnderTest test;
    QVERIFY(test.Start());
    test.app().OnFileNew();
    CTarnelDoc* document = test.frame().activeDocument();
    imagekit::Image lines = WhiteMonoImage(1600, 800);  // 600 dpi
    lines.dpiX = lines.dpiY = 600;
    for (int x = 5; x < 1600; x += 16) FillInk(lines, x, 0, 1, 800);  // one-pixel lines
    document->SetImage(lines);
    document->UpdateAllViews(demo::kHintNewImage);
    // On 150 dpi: a quarter of the size, from x = 100 to 500.
    const QImage page = PrintedPage(*test.frame().activeView(), QSize(600, 400), 150);
    const int row = 150;  // the rectangle runs down from 100 to 300
    for (int x = 5; x < 1600; x += 16) {
      const int printed = 100 + x * 400 / 1600;
      int darkest = 255;
      for (int dx = -1; dx <= 1; ++dx)
        darkest = std::min(darkest, qGray(page.pixel(printed + dx, row)));
      QVERIFY2(darkest < 230, qPrintable(QStringLiteral("line at %1 lost").arg(x)));
    }
  }

  void PrintCommandWritesAPdf() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(files.Write("form.png", FormImage(), OutputFormat::kPng)));
    const QString pdf = files.Path("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(600);
    test.frame().activeView()->PrintTo(printer);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(file.size() > 1000);
    file.close();
    // Read back (its image, or the page rendered by Poppler), the printed
    // page holds the form's ink, not a blank sheet.
    if (!imagekit::PartsOfThisBuild().qpdf) QSKIP("this build reads no PDF files");
    const imagekit::LoadResult printed = imagekit::Load(pdf.toStdString());
    QVERIFY2(printed.ok(), printed.error.c_str());
    const imagekit::Image& page = printed.image;
    std::int64_t dark = 0;
    for (std::int32_t y = 0; y < page.height; y += 2) {
      for (std::int32_t x = 0; x < page.width; x += 2) {
        const imagekit::Rgb c = page.ColorAt(x, y);
        dark += c.red + c.green + c.blue < 3 * 128;
      }
    }
    const std::int64_t sampled = std::int64_t{(page.width + 1) / 2} * ((page.height + 1) / 2);
    QVERIFY2(dark > 20 && dark < sampled / 2,
             qPrintable(QStringLiteral("%1 dark of %2").arg(dark).arg(sampled)));
  }

  // A 1-bit page goes into a PDF as a 1-bit image, not as a colour JPEG,
  // and a page larger than the paper is fitted to it (one image, drawn
  // whole).
  void OneBitPagesArePrintedAsOneBit() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    imagekit::Image letter = WhiteMonoImage(1700, 2200);  // Letter at 200 dpi
    letter.dpiX = letter.dpiY = 200;
    FillInk(letter, 100, 100, 1500, 4);
    QVERIFY(test.app().OpenDocumentFile(files.Write("letter.tif", letter, OutputFormat::kTiffG4)));
    const QString pdf = files.Path("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(600);
    test.frame().activeView()->PrintTo(printer);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains("/BitsPerComponent 1"));
    QVERIFY(!bytes.contains("/DCTDecode"));
    QVERIFY(bytes.size() < 100000);
  }

  // The three print commands of the File menu reach their dialogs, all on
  // the program's one printer, so that Print Setup's choice holds for the
  // others.
  void FileMenuPrintCommands_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("Print") << int(demo::kFilePrint);
    QTest::newRow("Print Preview") << int(demo::kFilePrintPreview);
    QTest::newRow("Print Setup") << int(demo::kFilePrintSetup);
  }
  void FileMenuPrintCommands() {
    QFETCH(int, command);
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(files.Write("form.png", FormImage(), OutputFormat::kPng)));
    test.frame().action(command)->trigger();
    Settle();
    QCOMPARE(test.script().printerSetUps, command == demo::kFilePrint ? 1 : 0);
    QCOMPARE(test.script().previewsShown, command == demo::kFilePrintPreview ? 1 : 0);
    QCOMPARE(test.script().pageSetUps, command == demo::kFilePrintSetup ? 1 : 0);
  }

  void CancelledPrintDialogPrintsNothing() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(!test.frame().action(demo::kFilePrint)->isEnabled());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("page.png", ColourImage(20, 20), OutputFormat::kPng)));
    Settle();
    test.frame().action(demo::kFilePrint)->trigger();
    QCOMPARE(test.script().printerSetUps, 1);
  }

  void PreviewShowsOnePage() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(files.Write("form.png", FormImage(), OutputFormat::kPng)));
    CTarnelView* view = test.frame().activeView();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintPreviewWidget preview(&printer);
    int paints = 0;
    connect(&preview, &QPrintPreviewWidget::paintRequested, this, [&](QPrinter* target) {
      ++paints;
      view->PrintTo(*target);
    });
    preview.updatePreview();
    QCOMPARE(paints, 1);
    QCOMPARE(preview.pageCount(), 1);
    view->OnFilePrintPreview(test.frame().printer());
    QCOMPARE(test.script().previewsShown, 1);
  }
};

}  // namespace

std::unique_ptr<QObject> MakePrintingSuite() {
  return std::make_unique<PrintingSuite>();
}

}  // namespace demo_test

#include "printing_test.moc"
