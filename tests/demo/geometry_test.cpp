// SPDX-License-Identifier: Apache-2.0
// The view's arithmetic, the dialogs' filter lists, the choice of an output
// format and the conversion to QImage, on plain numbers.
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <random>

#include "demo_fixture.h"
#include "file_dialogs.h"
#include "file_filters.h"
#include "image_conversion.h"
#include "image_renderer.h"
#include "jpeg_completeness.h"
#include "message_box.h"
#include "suites.h"
#include "view_geometry.h"
#include "zoom.h"

using namespace demo;

// Registering the type lets ZoomRatio be a data-table column and be read with QFETCH.
Q_DECLARE_METATYPE(demo::ZoomRatio)

namespace QTest {
// QTest prints a ZoomRatio this way when a QCOMPARE fails, for example "3/2". QTest frees the
// string with delete[], which is why it comes from qstrdup.
template <>
char* toString(const demo::ZoomRatio& zoom) {
  return qstrdup(QByteArray::number(zoom.viewPixels) + "/" + QByteArray::number(zoom.imagePixels));
}
}  // namespace QTest

namespace demo_test {
namespace {

// QTest runs each private slot as a test. A slot ending in _data supplies rows for the slot of the
// same name, which then runs once for each row.
class GeometrySuite : public QObject {
  Q_OBJECT
 private slots:
  void KeptScrollPosition_data() {
    QTest::addColumn<QPoint>("oldPosition");
    QTest::addColumn<QSize>("oldTotal");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QPoint>("expected");
    // Positions keep their share of the total. 500 of 2000 is a quarter, so a 1000-wide image
    // gives 250, and 700 of 1400 gives 500. A direction where the image fits the client goes to 0.
    // Shares truncate, so 1/3 and 2/3 of 1000 give 333 and 666. A zero old total in either
    // direction keeps the whole old position.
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
    QTest::addColumn<QSize>("bars");
    QTest::addColumn<QSize>("expected");
    // Area 800 x 600; the child's borders take 10 across and 30 down, which
    // leaves 774 x 554 for the image.
    const QSize none(0, 0);
    const QSize bars(14, 14);
    // In every row without bars, the expected size is the image plus 14 across and 34 down. It is
    // capped at 788 x 588 less the child's position. For example, 2000 x 50 gives 788 x 84, and at
    // (30, 20) the cap is 758 x 568. A child beyond the area keeps only the 14 x 34.
    QTest::newRow("small image") << QSize(100, 80) << QPoint(0, 0) << none << QSize(114, 114);
    QTest::newRow("large image") << QSize(2000, 2000) << QPoint(0, 0) << none << QSize(788, 588);
    QTest::newRow("large, moved") << QSize(2000, 2000) << QPoint(30, 20) << none << QSize(758, 568);
    QTest::newRow("wide only") << QSize(2000, 50) << QPoint(0, 0) << none << QSize(788, 84);
    QTest::newRow("outside the area")
        << QSize(100, 80) << QPoint(900, 700) << none << QSize(14, 34);
    // With scroll bars counted: the bar of the cut direction gets its room
    // the other way, and no second bar is called for.
    QTest::newRow("fits: no bar") << QSize(100, 80) << QPoint(0, 0) << bars << QSize(114, 114);
    // The cut width needs a horizontal bar, which adds 14 rows: 200 + 14 + 34 = 248.
    QTest::newRow("wide: room for the horizontal bar")
        << QSize(3000, 200) << QPoint(0, 0) << bars << QSize(788, 248);
    // In the same way, the cut height adds 14 columns: 200 + 14 + 14 = 228.
    QTest::newRow("tall: room for the vertical bar")
        << QSize(200, 3000) << QPoint(0, 0) << bars << QSize(228, 588);
    // 545 rows fit the 554 available, but not once the 14-row bar is added (559), so the height is
    // capped as well.
    QTest::newRow("wide, and too tall beside its bar")
        << QSize(2000, 545) << QPoint(0, 0) << bars << QSize(788, 588);
  }
  void FittedChildFrameSize() {
    QFETCH(QSize, image);
    QFETCH(QPoint, position);
    QFETCH(QSize, bars);
    QFETCH(QSize, expected);
    FrameFitInput input;
    input.barExtent = bars;
    input.imageSize = image;
    input.areaSize = QSize(800, 600);
    input.childPosition = position;
    // A 300 x 200 window around a 290 x 170 client gives the border of 10 across and 30 down that
    // the rows assume.
    input.childWindowSize = QSize(300, 200);
    input.childClientSize = QSize(290, 170);
    QCOMPARE(demo::FittedChildFrameSize(input), expected);
  }

  void ScrollBarsOnlyWhenTheImageDoesNotFit_data() {
    QTest::addColumn<QSize>("total");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QSize>("viewport");
    // Content 400 x 300, bars 14 pixels.
    QTest::newRow("fits exactly") << QSize(400, 300) << false << false << QSize(400, 300);
    // A bar is needed only when content exceeds the room; equal does not count. A horizontal bar
    // leaves 300 - 14 = 286 rows, and 200 still fits in that.
    QTest::newRow("too wide") << QSize(401, 200) << true << false << QSize(400, 286);
    // 290 rows exceed the 286 left beside the horizontal bar, so a vertical bar follows and the
    // width drops to 386.
    QTest::newRow("too wide, then too tall") << QSize(401, 290) << true << true << QSize(386, 286);
    QTest::newRow("too tall") << QSize(300, 301) << false << true << QSize(386, 300);
    // 390 columns exceed the 386 left beside the vertical bar, so both bars appear.
    QTest::newRow("too tall, then too wide") << QSize(390, 301) << true << true << QSize(386, 286);
    QTest::newRow("both") << QSize(3000, 3000) << true << true << QSize(386, 286);
  }
  void ScrollBarsOnlyWhenTheImageDoesNotFit() {
    QFETCH(QSize, total);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    QFETCH(QSize, viewport);
    const ScrollBarLayout layout = LayOutScrollBars(total, QSize(400, 300), QSize(14, 14));
    QCOMPARE(layout.horizontal, horizontal);
    QCOMPARE(layout.vertical, vertical);
    QCOMPARE(layout.viewport, viewport);
  }

  // Each step multiplies or divides the zoom by 3/2. A zoom between steps, such as a fitted 7/10,
  // moves to the nearest step in the chosen direction. 1/16 and 8/1 are the ends, and Percent
  // rounds 66.7 to 67.
  void ZoomSteps() {
    QCOMPARE(ZoomedIn(ZoomRatio{1, 1}), (ZoomRatio{3, 2}));
    QCOMPARE(ZoomedOut(ZoomRatio{1, 1}), (ZoomRatio{2, 3}));
    QCOMPARE(ZoomedIn(ZoomRatio{7, 10}), (ZoomRatio{1, 1}));  // from a fitted zoom
    QCOMPARE(ZoomedOut(ZoomRatio{7, 10}), (ZoomRatio{2, 3}));
    QCOMPARE(ZoomedOut(ZoomRatio{1, 16}), (ZoomRatio{1, 16}));  // the smallest stays
    QCOMPARE(ZoomedIn(ZoomRatio{8, 1}), (ZoomRatio{8, 1}));
    QCOMPARE((ZoomRatio{2, 3}).Percent(), 67);
  }

  void ZoomMapsImageAndViewPixels_data() {
    QTest::addColumn<ZoomRatio>("zoom");
    QTest::addColumn<int>("imagePixel");
    QTest::addColumn<int>("viewPixel");
    QTest::addColumn<int>("imageLength");
    QTest::addColumn<int>("viewLength");
    QTest::newRow("100 %") << ZoomRatio{1, 1} << 37 << 37 << 2480 << 2480;
    // View offsets truncate and lengths round up. For example, image pixel 37 at 1/2 maps to 18, a
    // 2481-pixel length to 1241, and pixel 2479 at 700/2480 (699.7) to 699.
    QTest::newRow("200 %") << ZoomRatio{2, 1} << 37 << 74 << 2480 << 4960;
    QTest::newRow("50 %") << ZoomRatio{1, 2} << 37 << 18 << 2481 << 1241;
    QTest::newRow("one third") << ZoomRatio{1, 3} << 3000 << 1000 << 3001 << 1001;
    QTest::newRow("fitted 700/2480") << ZoomRatio{700, 2480} << 2479 << 699 << 2480 << 700;
  }
  void ZoomMapsImageAndViewPixels() {
    QFETCH(ZoomRatio, zoom);
    QFETCH(int, imagePixel);
    QFETCH(int, viewPixel);
    QFETCH(int, imageLength);
    QFETCH(int, viewLength);
    QCOMPARE(ViewOffset(imagePixel, zoom), viewPixel);
    QCOMPARE(ScaledSize(QSize(imageLength, 1), zoom).width(), viewLength);
    // The view pixel shows the image pixel it came from.
    QVERIFY(ImageOffset(viewPixel, zoom) <= imagePixel);
    // When zoomed in, neighbouring view pixels can share an image pixel: at 200 %, view pixels 74
    // and 75 both map back to image pixel 37.
    QVERIFY(ImageOffset(viewPixel + 1, zoom) > imagePixel ||
            ImageOffset(viewPixel + 1, zoom) == ImageOffset(viewPixel, zoom));
  }

  void FitZoom_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<ZoomRatio>("expected");
    const int page = int(ZoomMode::kFitPage);
    const int width = int(ZoomMode::kFitWidth);
    // An A4 page at 300 dpi.
    QTest::newRow("page, tall client")
        << page << QSize(2480, 3508) << QSize(800, 2000) << ZoomRatio{800, 2480};
    QTest::newRow("page, wide client")
        << page << QSize(2480, 3508) << QSize(2000, 700) << ZoomRatio{700, 3508};
    // Fit width leaves 14 columns for a vertical bar when the page is too tall. Here 3508 rows at
    // 800/2480 come to about 1132, more than 700, so the zoom is 786/2480. A 1000-row page scales
    // to about 323 rows and needs no bar.
    QTest::newRow("width, page taller: room for the bar")
        << width << QSize(2480, 3508) << QSize(800, 700) << ZoomRatio{786, 2480};
    QTest::newRow("width, page fits down")
        << width << QSize(2480, 1000) << QSize(800, 700) << ZoomRatio{800, 2480};
    // A small image is enlarged too: 800/100 = 8 is below 700/50 = 14.
    QTest::newRow("page, small image is enlarged")
        << page << QSize(100, 50) << QSize(800, 700) << ZoomRatio{8, 1};
    QTest::newRow("fixed") << int(ZoomMode::kFixed) << QSize(100, 50) << QSize(800, 700)
                           << ZoomRatio{1, 1};
  }
  void FitZoom() {
    QFETCH(int, mode);
    QFETCH(QSize, image);
    QFETCH(QSize, client);
    QFETCH(ZoomRatio, expected);
    const ZoomRatio zoom = demo::FitZoom(static_cast<ZoomMode>(mode), image, client, QSize(14, 14));
    QCOMPARE(zoom, expected);
    // For fit page, the scaled image must fit the client in both directions, even after ScaledSize
    // rounds up.
    if (mode == int(ZoomMode::kFitPage)) {
      const QSize scaled = ScaledSize(image, zoom);
      QVERIFY(scaled.width() <= client.width() && scaled.height() <= client.height());
    }
  }

  // The renderer gives the same pixels as the plain pixel-by-pixel version
  // for every pixel format, at zooms down, at 100 % and up, on any area.
  void RendererMatchesThePlainVersion_data() {
    QTest::addColumn<int>("bits");
    QTest::newRow("1 bit") << 1;
    QTest::newRow("8 bits") << 8;
    QTest::newRow("24 bits") << 24;
  }
  void RendererMatchesThePlainVersion() {
    QFETCH(int, bits);
    // The generator is seeded with the row's bit depth, so each row sees the same bytes and areas
    // on every run. 157 is not a multiple of 8, so 1-bit rows end in a partial byte.
    std::mt19937 random(bits);
    imagekit::Image image;
    image.width = 157;
    image.height = 101;
    image.bitsPerPixel = bits;
    image.stride = imagekit::Image::StrideFor(image.width, bits);
    image.pixels.resize(static_cast<std::size_t>(image.stride * image.height));
    for (auto& byte : image.pixels) byte = static_cast<std::uint8_t>(random());
    // The 1-bit white is not pure, and the 8-bit palette gives each channel a different value per
    // index. A swapped channel or a wrong palette entry therefore shows up as a mismatch.
    if (bits == 1) image.palette = {{0, 0, 0}, {255, 250, 245}};
    if (bits == 8) {
      for (int i = 0; i < 256; ++i) {
        image.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                 static_cast<std::uint8_t>(i / 2)});
      }
    }
    // The zooms fall below, at and above 100 %, and ratios such as 2/7 and 100/157 do not map view
    // pixels onto whole image pixels.
    const QList<ZoomRatio> zooms = {{1, 1}, {1, 2}, {1, 3}, {2, 7}, {3, 2}, {5, 1}, {100, 157}};
    for (const ZoomRatio& zoom : zooms) {
      const QSize scaled = ScaledSize(QSize(image.width, image.height), zoom);
      for (int trial = 0; trial < 4; ++trial) {
        // left lies in [0, width - 1] and the area's width in [1, width - left], so the area is
        // never empty and stays inside the scaled image. The same holds down the image.
        const int left = static_cast<int>(random() % static_cast<unsigned>(scaled.width()));
        const int top = static_cast<int>(random() % static_cast<unsigned>(scaled.height()));
        const QRect area(
            left, top,
            1 + static_cast<int>(random() % static_cast<unsigned>(scaled.width() - left)),
            1 + static_cast<int>(random() % static_cast<unsigned>(scaled.height() - top)));
        // The same zoom is passed for both zoom arguments of each renderer.
        const QImage fast = RenderImageArea(image, zoom, zoom, area);
        const QImage plain = RenderImageAreaPlain(image, zoom, zoom, area);
        QVERIFY(!fast.isNull());
        QVERIFY2(fast == plain,
                 qPrintable(QStringLiteral("%1/%2").arg(zoom.viewPixels).arg(zoom.imagePixels)));
      }
    }
  }

  // Shrinking a 1-bit page averages: a one-pixel line becomes grey instead
  // of vanishing or staying black.
  void ShrunkOneBitLinesTurnGrey() {
    imagekit::Image image = WhiteMonoImage(8, 4);
    FillInk(image, 0, 1, 8, 1);  // row 1 all black
    // Each pixel of the half-size render covers a 2 x 2 block. Pixel (0, 0) covers rows 0 and 1,
    // half of them black, while pixel (3, 1) covers rows 2 and 3, which are all white.
    const QImage half = RenderImageArea(image, {1, 2}, {1, 2}, QRect(0, 0, 4, 2));
    QCOMPARE(half.pixelColor(0, 0), QColor(128, 128, 128));  // (0 + 0 + 255 + 255) / 4
    QCOMPARE(half.pixelColor(3, 1), QColor(255, 255, 255));
  }

  void JpegThatEndsEarlyIsRecognised() {
    imagekit::Image colour;
    colour.width = 64;
    colour.height = 64;
    colour.bitsPerPixel = 24;
    colour.stride = imagekit::Image::StrideFor(64, 24);
    colour.pixels.assign(static_cast<std::size_t>(colour.stride * 64), 90);
    // A flat 64 x 64 colour image encodes to a complete JPEG. Dropping its last two bytes removes
    // the end-of-image marker, and dropping half cuts into the data; both count as ending early.
    const imagekit::EncodeResult encoded =
        imagekit::Encode({colour}, imagekit::OutputFormat::kJpeg);
    QVERIFY(encoded.error.empty());
    const QByteArray whole(reinterpret_cast<const char*>(encoded.bytes.data()),
                           static_cast<qsizetype>(encoded.bytes.size()));
    QVERIFY(!JpegEndsEarly(whole));
    QVERIFY(!JpegEndsEarly(whole + QByteArray(16, '\0')));  // padding after the end is fine
    QVERIFY(JpegEndsEarly(whole.left(whole.size() - 2)));
    QVERIFY(JpegEndsEarly(whole.left(whole.size() / 2)));
  }

  // The rectangle starts at (100, 100) and is as large as the image at the
  // printer's resolution; a page larger than the printable area is fitted
  // into it from the corner on, keeping its proportions.
  void PrintRectangle_data() {
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("imageDpi");
    QTest::addColumn<int>("printerDpi");
    QTest::addColumn<QSize>("printable");
    QTest::addColumn<QRect>("expected");
    // Sizes scale by the printer resolution over the image resolution and truncate. 800 x 600 at
    // 96 on 600 gives 5000 x 3750, and 101 x 97 gives 631.25 x 606.25, kept as 631 x 606. An empty
    // printable size applies no fit.
    QTest::newRow("96 on 600") << QSize(800, 600) << 96 << 600 << QSize()
                               << QRect(100, 100, 5000, 3750);
    QTest::newRow("300 on 600") << QSize(1000, 500) << 300 << 600 << QSize()
                                << QRect(100, 100, 2000, 1000);
    QTest::newRow("truncated") << QSize(101, 97) << 96 << 600 << QSize()
                               << QRect(100, 100, 631, 606);
    QTest::newRow("no resolution counts as 96")
        << QSize(800, 600) << 0 << 600 << QSize() << QRect(100, 100, 5000, 3750);
    QTest::newRow("smaller than the origin")
        << QSize(10, 10) << 96 << 600 << QSize() << QRect(100, 100, 62, 62);
    // 2000 x 1000 placed at (100, 100) ends exactly at 2100 x 1100, so the written scale stays.
    QTest::newRow("fits the printable area: written scale")
        << QSize(1000, 500) << 300 << 600 << QSize(2100, 1100) << QRect(100, 100, 2000, 1000);
    // A Letter page at 200 dpi (1700 x 2200) on A4 at 600 dpi: 5100 x 6600
    // printer pixels, the printable area 4760 x 6814: cut to the width.
    QTest::newRow("Letter on A4: fitted to the width")
        << QSize(1700, 2200) << 200 << 600 << QSize(4760, 6814) << QRect(100, 100, 4660, 6030);
    // The room is the printable area less the origin, 1900 x 2000 here. 4000 rows halve to 2000,
    // so 1000 columns become 500. In the Letter row, 6600 * 4660 / 5100 = 6030.4, kept as 6030.
    QTest::newRow("too tall: fitted to the height")
        << QSize(1000, 4000) << 100 << 100 << QSize(2000, 2100) << QRect(100, 100, 500, 2000);
  }
  void PrintRectangle() {
    QFETCH(QSize, image);
    QFETCH(int, imageDpi);
    QFETCH(int, printerDpi);
    QFETCH(QSize, printable);
    QFETCH(QRect, expected);
    // Each resolution is passed for both directions.
    QCOMPARE(demo::PrintRectangle(image, imageDpi, imageDpi, printerDpi, printerDpi, printable),
             expected);
  }

  void OpenDialog() {
    const auto dialog = MakeOpenImageDialog(nullptr);
    QCOMPARE(dialog->windowTitle(), QString("Open image file"));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    // This option hides the patterns the dialog appends to each label, so the user sees each
    // label's own bracket only once.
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
    // The appended patterns are in Qt's form: ';' becomes a space and "*.*" becomes "*".
    QCOMPARE(filters[3], QString("Tagged Image Format TIFF (*.tif;*.tiff) (*.tif *.tiff)"));
    QCOMPARE(filters[7], QString("Kodak Photo CD (*.pcd) (*.pcd)"));
    // The size and type columns are never cut: they take the room their
    // contents need and the name column the rest.
    auto* files = dialog->findChild<QTreeView*>("treeView");
    QVERIFY(files != nullptr);
    QVERIFY(dialog->width() >= 800);
    QCOMPARE(files->header()->sectionResizeMode(0), QHeaderView::Stretch);
    for (int column = 1; column < files->header()->count(); ++column) {
      QCOMPARE(files->header()->sectionResizeMode(column), QHeaderView::ResizeToContents);
    }
  }

  void SaveDialogOffersTheWritableFormats() {
    const auto dialog = MakeSaveImageDialog(nullptr, "scan.png");
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->nameFilters(), DialogNameFilters(SaveFilters()));
    // Every save filter's default extension must map to a writable format, so no offered filter
    // leads to a name the save cannot handle.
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
    // Extensions match in any case, and a dot in a directory name is not an extension. TIFF
    // depends on bit depth, with 1 bit giving G4. .gif and a missing extension give no format.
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
    // The filter's first pattern is added only when the name has no extension. An existing
    // extension is kept even if it belongs to another format, and "*.*" adds nothing.
    QCOMPARE(WithDefaultExtension("/tmp/page", tiff), QString("/tmp/page.tif"));
    QCOMPARE(WithDefaultExtension("/tmp/page.png", tiff), QString("/tmp/page.png"));
    QCOMPARE(WithDefaultExtension("/tmp/page", FileFilter{"All", "*.*"}), QString("/tmp/page"));
  }

  void SelectedFilterIsFoundByNameOrLabel() {
    const QStringList names = DialogNameFilters(SaveFilters());
    for (std::size_t i = 0; i < SaveFilters().size(); ++i) {
      // A selection resolves to the same index whether the dialog reports the full name filter or
      // the bare label.
      QCOMPARE(SelectedFilterIndex(names[static_cast<qsizetype>(i)], SaveFilters()), int(i));
      QCOMPARE(SelectedFilterIndex(SaveFilters()[i].label, SaveFilters()), int(i));
    }
    QCOMPARE(SelectedFilterIndex("Something else (*.xyz)", SaveFilters()), -1);
  }

  void FilterOfAPath() {
    // Indices follow SaveFilters' order, with TIFF at 0, PNG at 1 and JPEG at 4. Case and spaces
    // in the name do not matter, and an extensionless file in a dotted directory gives -1.
    QCOMPARE(FilterIndexForPath("/a/b.tiff", SaveFilters()), 0);
    QCOMPARE(FilterIndexForPath("/a/Remove boxes image.PNG", SaveFilters()), 1);
    QCOMPARE(FilterIndexForPath("/a/b.jpeg", SaveFilters()), 4);
    QCOMPARE(FilterIndexForPath("/a.v2/b", SaveFilters()), -1);
    // The save dialog starts on the filter of the proposed name.
    const auto dialog = MakeSaveImageDialog(nullptr, "/tmp/scan.png");
    QCOMPARE(SelectedFilterIndex(dialog->selectedNameFilter(), SaveFilters()), 1);
    // The dialog itself does not ask before overwriting an existing file.
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
  }

  // A message box with a short text is still wide enough for its caption
  // (the window manager's buttons take room beside it; a plain box is
  // about 150 pixels wide here).
  void MessageBoxesShowTheirWholeCaption() {
    const auto box = MakeMessageBox(QMessageBox::Warning, "No.", QMessageBox::Ok, nullptr);
    box->show();
    // The caption is the application name, whatever text the box shows.
    QCOMPARE(box->windowTitle(), QString("Dunmere DEMO"));
    QVERIFY(box->width() >= 2 * box->fontMetrics().horizontalAdvance(box->windowTitle()));
    box->close();
  }

  void ConversionToQImage() {
    imagekit::Image mono;
    mono.width = 10;
    mono.height = 2;
    mono.bitsPerPixel = 1;
    // 10 pixels take 2 bytes of the 4-byte row. Byte 1 covers x 8 to 15, so its mask 0x40 is x 9,
    // and row 1 is all index 0, which is black.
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
    // The resolution travels as dots per metre: 300 dpi is about 11811, which converts back to
    // 300.
    QCOMPARE(qRound(monoQ.dotsPerMeterX() * 0.0254), 300);
    QCOMPARE(qRound(monoQ.dotsPerMeterY() * 0.0254), 150);

    imagekit::Image colour;
    colour.width = 2;
    colour.height = 1;
    colour.bitsPerPixel = 24;
    colour.stride = 8;
    // The 2 pixels take 6 bytes, padded to 8. Each pixel's third byte must come out as red.
    colour.pixels = {10, 20, 30, 40, 50, 60, 0, 0};  // blue, green, red
    const QImage colourQ = ToQImage(colour);
    QCOMPARE(colourQ.pixelColor(0, 0), QColor(30, 20, 10));
    QCOMPARE(colourQ.pixelColor(1, 0), QColor(60, 50, 40));

    imagekit::Image grey = colour;
    grey.bitsPerPixel = 8;
    grey.stride = 4;
    grey.pixels = {7, 200, 0, 0};
    // Every palette entry is black except 7 and 200, so each pixel must go through the palette
    // rather than being read as a grey level.
    grey.palette.assign(256, imagekit::Rgb{});
    grey.palette[7] = {1, 2, 3};
    grey.palette[200] = {200, 201, 202};
    const QImage greyQ = ToQImage(grey);
    QCOMPARE(greyQ.pixelColor(0, 0), QColor(1, 2, 3));
    QCOMPARE(greyQ.pixelColor(1, 0), QColor(200, 201, 202));

    // A default image, with no size or pixels, converts to a null QImage.
    QVERIFY(ToQImage(imagekit::Image{}).isNull());
  }
};

}  // namespace

std::unique_ptr<QObject> MakeGeometrySuite() {
  // Each call makes a new suite, owned by the caller.
  return std::make_unique<GeometrySuite>();
}

}  // namespace demo_test

#include "geometry_test.moc"
