// The view's arithmetic, the dialogs' filter lists, the choice of an output
// format and the conversion to QImage, on plain numbers.
#include <QTest>

#include "file_dialogs.h"
#include "file_filters.h"
#include "image_conversion.h"
#include "suites.h"
#include "view_geometry.h"

using namespace demo;

namespace demo_test {
namespace {

class GeometrySuite : public QObject {
  Q_OBJECT
 private slots:
  void KeptScrollPosition_data() {
    QTest::addColumn<QPoint>("oldPosition");
    QTest::addColumn<QSize>("oldTotal");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("same share") << QPoint(500, 700) << QSize(2000, 1400) << QSize(1000, 1000)
                                << QSize(300, 300) << QPoint(250, 500);
    QTest::newRow("fits across") << QPoint(500, 700) << QSize(2000, 1400) << QSize(300, 1000)
                                 << QSize(300, 300) << QPoint(0, 500);
    QTest::newRow("fits down") << QPoint(500, 700) << QSize(2000, 1400) << QSize(1000, 299)
                               << QSize(300, 300) << QPoint(250, 0);
    QTest::newRow("truncates") << QPoint(1, 2) << QSize(3, 3) << QSize(1000, 1000) << QSize(10, 10)
                               << QPoint(333, 666);
    QTest::newRow("no old width") << QPoint(5, 6) << QSize(0, 100) << QSize(1000, 1000)
                                  << QSize(10, 10) << QPoint(5, 6);
    QTest::newRow("no old height")
        << QPoint(5, 6) << QSize(100, 0) << QSize(1000, 1000) << QSize(10, 10) << QPoint(5, 6);
  }
  void KeptScrollPosition() {
    QFETCH(QPoint, oldPosition);
    QFETCH(QSize, oldTotal);
    QFETCH(QSize, image);
    QFETCH(QSize, client);
    QFETCH(QPoint, expected);
    QCOMPARE(demo::KeptScrollPosition(oldPosition, oldTotal, image, client), expected);
  }

  void FittedChildFrameSize_data() {
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("expected");
    // Area 800 x 600; the child's borders take 10 across and 30 down.
    QTest::newRow("small image") << QSize(100, 80) << QPoint(0, 0) << QSize(114, 114);
    QTest::newRow("large image") << QSize(2000, 2000) << QPoint(0, 0) << QSize(788, 588);
    QTest::newRow("large, moved") << QSize(2000, 2000) << QPoint(30, 20) << QSize(758, 568);
    QTest::newRow("wide only") << QSize(2000, 50) << QPoint(0, 0) << QSize(788, 84);
    QTest::newRow("outside the area") << QSize(100, 80) << QPoint(900, 700) << QSize(14, 34);
  }
  void FittedChildFrameSize() {
    QFETCH(QSize, image);
    QFETCH(QPoint, position);
    QFETCH(QSize, expected);
    FrameFitInput input;
    input.imageSize = image;
    input.areaSize = QSize(800, 600);
    input.childPosition = position;
    input.childWindowSize = QSize(300, 200);
    input.childClientSize = QSize(290, 170);
    QCOMPARE(demo::FittedChildFrameSize(input), expected);
  }

  void PrintRectangle_data() {
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("imageDpi");
    QTest::addColumn<int>("printerDpi");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("96 on 600") << QSize(800, 600) << 96 << 600
                               << QRect(QPoint(100, 100), QPoint(4999, 3749));
    QTest::newRow("300 on 600") << QSize(1000, 500) << 300 << 600
                                << QRect(QPoint(100, 100), QPoint(1999, 999));
    QTest::newRow("truncated") << QSize(101, 97) << 96 << 600
                               << QRect(QPoint(100, 100), QPoint(630, 605));
    QTest::newRow("no resolution counts as 96")
        << QSize(800, 600) << 0 << 600 << QRect(QPoint(100, 100), QPoint(4999, 3749));
  }
  void PrintRectangle() {
    QFETCH(QSize, image);
    QFETCH(int, imageDpi);
    QFETCH(int, printerDpi);
    QFETCH(QRect, expected);
    QCOMPARE(demo::PrintRectangle(image, imageDpi, imageDpi, printerDpi, printerDpi), expected);
  }

  void PrintRectangleOfATinyImageIsEmpty() {
    // 10 pixels at 96 dpi end at printer pixel 62, left of the origin at 100.
    QVERIFY(!demo::PrintRectangle(QSize(10, 10), 96, 96, 600, 600).isValid());
  }

  void OpenDialog() {
    const auto dialog = MakeOpenImageDialog(nullptr);
    QCOMPARE(dialog->windowTitle(), QString("Open image file"));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
    const QStringList labels = {"All Files (*.*)",
                                "Windows Bitmap (*.bmp)",
                                "JPEG - JFIF Compliant (*.jpg)",
                                "Tagged Image Format TIFF (*.tif;*.tiff)",
                                "Portable Network Graphics PNG (*.png)",
                                "Truevision TARGA TGA (*.tga)",
                                "ZSoft Paintbrush (*.pcx)",
                                "Kodak Photo CD (*.pcd)",
                                "Portable Bitmap (*.pbm)",
                                "Portable Graymap (*.pgm)",
                                "Portable PixelMap (*.ppm)"};
    QCOMPARE(static_cast<qsizetype>(OpenFilters().size()), labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
      QCOMPARE(OpenFilters()[static_cast<std::size_t>(i)].label, labels[i]);
    }
    const QStringList filters = dialog->nameFilters();
    QCOMPARE(filters.size(), labels.size());
    QCOMPARE(filters[0], QString("All Files (*.*) (*)"));
    QCOMPARE(filters[3], QString("Tagged Image Format TIFF (*.tif;*.tiff) (*.tif *.tiff)"));
    QCOMPARE(filters[7], QString("Kodak Photo CD (*.pcd) (*.pcd)"));
  }

  void SaveDialogOffersTheWritableFormats() {
    const auto dialog = MakeSaveImageDialog(nullptr, "scan.png");
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->nameFilters(), DialogNameFilters(SaveFilters()));
    for (const FileFilter& filter : SaveFilters()) {
      const QString sample = WithDefaultExtension("page", filter);
      QVERIFY2(SaveFormatFor(sample, imagekit::Image{}).has_value(), qPrintable(sample));
    }
  }

  void SaveFormatFromExtension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("expected");  // -1: none
    using F = imagekit::OutputFormat;
    QTest::newRow("tif, 1 bit") << "a.tif" << 1 << int(F::kTiffG4);
    QTest::newRow("TIFF, colour") << "a.TIFF" << 24 << int(F::kTiff);
    QTest::newRow("png") << "dir.v2/a.Png" << 8 << int(F::kPng);
    QTest::newRow("pbm") << "a.pbm" << 1 << int(F::kPnm);
    QTest::newRow("ppm") << "a.ppm" << 24 << int(F::kPnm);
    QTest::newRow("bmp") << "a.bmp" << 24 << int(F::kBmp);
    QTest::newRow("jpeg") << "a.jpeg" << 24 << int(F::kJpeg);
    QTest::newRow("gif") << "a.gif" << 8 << -1;
    QTest::newRow("none") << "dir.v2/a" << 8 << -1;
  }
  void SaveFormatFromExtension() {
    QFETCH(QString, path);
    QFETCH(int, bits);
    QFETCH(int, expected);
    imagekit::Image image;
    image.bitsPerPixel = bits;
    const auto format = SaveFormatFor(path, image);
    QCOMPARE(format.has_value() ? static_cast<int>(*format) : -1, expected);
  }

  void DefaultExtension() {
    const FileFilter tiff{"TIFF", "*.tif;*.tiff"};
    QCOMPARE(WithDefaultExtension("/tmp/page", tiff), QString("/tmp/page.tif"));
    QCOMPARE(WithDefaultExtension("/tmp/page.png", tiff), QString("/tmp/page.png"));
    QCOMPARE(WithDefaultExtension("/tmp/page", FileFilter{"All", "*.*"}), QString("/tmp/page"));
  }

  void ConversionToQImage() {
    imagekit::Image mono;
    mono.width = 10;
    mono.height = 2;
    mono.bitsPerPixel = 1;
    mono.stride = 4;
    mono.palette = {{0, 0, 0}, {255, 255, 255}};
    mono.pixels = {0x80, 0x40, 0, 0, 0x00, 0x00, 0, 0};  // x 0 and x 9 of row 0 are index 1
    mono.dpiX = 300;
    mono.dpiY = 150;
    const QImage monoQ = ToQImage(mono);
    QCOMPARE(monoQ.size(), QSize(10, 2));
    QCOMPARE(monoQ.pixelColor(0, 0), QColor(255, 255, 255));
    QCOMPARE(monoQ.pixelColor(1, 0), QColor(0, 0, 0));
    QCOMPARE(monoQ.pixelColor(9, 0), QColor(255, 255, 255));
    QCOMPARE(monoQ.pixelColor(9, 1), QColor(0, 0, 0));
    QCOMPARE(qRound(monoQ.dotsPerMeterX() * 0.0254), 300);
    QCOMPARE(qRound(monoQ.dotsPerMeterY() * 0.0254), 150);

    imagekit::Image colour;
    colour.width = 2;
    colour.height = 1;
    colour.bitsPerPixel = 24;
    colour.stride = 8;
    colour.pixels = {10, 20, 30, 40, 50, 60, 0, 0};  // blue, green, red
    const QImage colourQ = ToQImage(colour);
    QCOMPARE(colourQ.pixelColor(0, 0), QColor(30, 20, 10));
    QCOMPARE(colourQ.pixelColor(1, 0), QColor(60, 50, 40));

    imagekit::Image grey = colour;
    grey.bitsPerPixel = 8;
    grey.stride = 4;
    grey.pixels = {7, 200, 0, 0};
    grey.palette.assign(256, imagekit::Rgb{});
    grey.palette[7] = {1, 2, 3};
    grey.palette[200] = {200, 201, 202};
    const QImage greyQ = ToQImage(grey);
    QCOMPARE(greyQ.pixelColor(0, 0), QColor(1, 2, 3));
    QCOMPARE(greyQ.pixelColor(1, 0), QColor(200, 201, 202));

    QVERIFY(ToQImage(imagekit::Image{}).isNull());
  }
};

}  // namespace

std::unique_ptr<QObject> MakeGeometrySuite() {
  return std::make_unique<GeometrySuite>();
}

}  // namespace demo_test

#include "geometry_test.moc"
