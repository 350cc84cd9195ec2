// SPDX-License-Identifier: Apache-2.0
// Opening files by their extension, and what the user sees when it fails.
#include <QMdiArea>
#include <QTest>

#include "cmain_frame.h"
#include "command_ids.h"
#include "ctarnel_doc.h"
#include "demo_fixture.h"
#include "suites.h"

namespace demo_test {
namespace {

using imagekit::OutputFormat;

class OpenSuite : public QObject {
  Q_OBJECT
 private slots:
  void init() { DemoSettings().clear(); }

  // Rows pair a file name with the format actually written, which need not match the extension,
  // and say whether the open should succeed. Unknown or mismatched extensions still open, while a
  // name with no extension does not.
  void OpenByExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("writtenAs");
    QTest::addColumn<bool>("opens");
    QTest::newRow("upper-case extension") << "photo.JPG" << int(OutputFormat::kJpeg) << true;
    QTest::newRow("bmp") << "page.bmp" << int(OutputFormat::kBmp) << true;
    QTest::newRow("tiff") << "page.tiff" << int(OutputFormat::kTiff) << true;
    QTest::newRow("pgm") << "page.pgm" << int(OutputFormat::kPnm) << true;
    QTest::newRow("extension not in the table") << "scan.pcd" << int(OutputFormat::kPng) << true;
    QTest::newRow("extension of another format")
        << "mislabelled.bmp" << int(OutputFormat::kPng) << true;
    QTest::newRow("no extension") << "scan" << int(OutputFormat::kPng) << false;
    QTest::newRow("dot only in a folder name")
        << "folder.d/scan" << int(OutputFormat::kPng) << true;
  }
  void OpenByExtension() {
    QFETCH(QString, name);
    QFETCH(int, writtenAs);
    QFETCH(bool, opens);
    TestFiles files;
    // For a name with a folder part the folder is created first, so that Write has a place to put
    // the file.
    if (name.contains('/')) QDir().mkpath(files.Path(name.section('/', 0, 0)));
    const imagekit::Image written = GreyImage(48, 36);
    const QString path = files.Write(name, written, static_cast<OutputFormat>(writtenAs));
    QVERIFY(QFile::exists(path));
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* document = test.app().OpenDocumentFile(path);
    Settle();
    QVERIFY(test.script().messages.isEmpty());  // a path without extension fails silently
    QCOMPARE(document != nullptr, opens);
    // A failed open leaves neither a document nor a window behind.
    QCOMPARE(test.app().documents().size(), std::size_t{opens ? 1u : 0u});
    QCOMPARE(test.frame().mdiArea()->subWindowList().size(), opens ? 1 : 0);
    if (opens) {
      // 48 by 36 is the size of the GreyImage written above, whatever format it went through.
      QCOMPARE(document->image().width, 48);
      QCOMPARE(document->image().height, 36);
      QCOMPARE(test.frame().activeDocument(), document);
    }
  }

  void ACorruptFileShowsTheLayersErrorText() {
    TestFiles files;
    // The eight-byte PNG signature followed by bytes that are not a valid chunk, so the data is
    // recognised as PNG but cannot be decoded.
    const QString path = files.WriteBytes("broken.png", QByteArray("\x89PNG\r\n\x1a\n garbage"));
    // The expected text comes from imagekit itself, so the test follows the layer's own wording
    // instead of pinning it.
    const std::string expected =
        imagekit::Load(QFile::encodeName(path).toStdString(), imagekit::Format::kPng).error;
    QVERIFY(!expected.empty());
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(path) == nullptr);
    Settle();
    // The message names the file and gives the layer's reason.
    QCOMPARE(test.script().messages,
             QStringList({path + "\n\n" + QString::fromStdString(expected)}));
    QVERIFY(test.app().documents().empty());
    QVERIFY(test.frame().mdiArea()->subWindowList().isEmpty());
    // A failed open leaves the short menu up and adds nothing to the recent-file list.
    QCOMPARE(test.frame().shownMenu(), 128);
    QVERIFY(test.app().recentFiles().entries().isEmpty());
  }

  // A JPEG file cut short still opens, with a warning that names it.
  void ATruncatedJpegOpensWithAWarning() {
    TestFiles files;
    const QString whole = files.Write("whole.jpg", ColourImage(120, 90), OutputFormat::kJpeg);
    QFile source(whole);
    QVERIFY(source.open(QIODevice::ReadOnly));
    // chopped(400) drops the last 400 bytes, which cuts off the end of the JPEG data.
    const QString cut = files.WriteBytes("cut.jpg", source.readAll().chopped(400));
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(whole));
    QVERIFY(test.script().messages.isEmpty());
    // The cut file still opens, but with one message that starts with its path and a blank line.
    QVERIFY(test.app().OpenDocumentFile(cut));
    QCOMPARE(test.script().messages.size(), 1);
    QVERIFY(test.script().messages.front().startsWith(cut + "\n\n"));
    QCOMPARE(test.frame().activeDocument()->image().width, 120);
  }

  // A file of any format whose page did not decode whole opens with a
  // warning that says so and that the missing rows are white, as they are.
  void APageThatDidNotDecodeWholeOpensWithAWarning_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("PNG, colour") << "page.png" << int(OutputFormat::kPng);
    QTest::newRow("PNG, 1 bit") << "form.png" << int(OutputFormat::kPng);
    QTest::newRow("JPEG") << "photo.jpg" << int(OutputFormat::kJpeg);
  }
  void APageThatDidNotDecodeWholeOpensWithAWarning() {
    QFETCH(QString, name);
    QFETCH(int, format);
    TestFiles files;
    // Noise, so that the file is large enough for a third of it to hold
    // whole rows.
    imagekit::Image drawn =
        name.startsWith("form") ? WhiteMonoImage(800, 600) : ColourImage(400, 300);
    // A fixed-seed linear congruential step fills each pixel byte with the top byte of the state,
    // so the noise is the same on every run. For example, the first step turns 12345 into 87628868
    // (mod 2^32), which gives the byte 5.
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : drawn.pixels) {
      state = state * 1664525u + 1013904223u;
      byte = static_cast<std::uint8_t>(state >> 24);
    }
    const QString whole = files.Write("whole", drawn, static_cast<OutputFormat>(format));
    QFile source(whole);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    // Keeps the first third of the file, e.g. 30000 of 90000 bytes, so the top rows decode and the
    // rest is missing.
    const QString cut = files.WriteBytes(name, bytes.left(bytes.size() / 3));
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* document = test.app().OpenDocumentFile(cut);
    QVERIFY2(document != nullptr, qPrintable(test.script().messages.join('|')));
    QCOMPARE(test.script().messages.size(), 1);
    const QString message = test.script().messages.front();
    QVERIFY2(message.contains("did not decode whole"), qPrintable(message));
    QVERIFY2(message.contains("white"), qPrintable(message));
    // The warning must say the missing rows are white and never grey, which agrees with the pixels
    // checked below.
    QVERIFY(!message.contains("grey"));
    const imagekit::Image& page = document->image();
    QCOMPARE(page.width, drawn.width);
    QCOMPARE(page.height, drawn.height);
    // The left edge, middle and right edge of the last row must all be pure white.
    for (int x : {0, page.width / 2, page.width - 1}) {
      QCOMPARE(page.ColorAt(x, page.height - 1), (imagekit::Rgb{255, 255, 255}));
    }
  }

  void AMissingFileShowsAMessage() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    // A missing file gets the fixed text "Failed to open document." after its path, unlike a
    // corrupt file, which gets the layer's error.
    QVERIFY(test.app().OpenDocumentFile(files.Path("missing.png")) == nullptr);
    Settle();
    QCOMPARE(test.script().messages,
             QStringList({files.Path("missing.png") + "\n\nFailed to open document."}));
    QVERIFY(test.app().documents().empty());
  }

  void OpenCommandUsesTheChosenFile() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    test.frame().action(demo::kFileOpen)->trigger();  // cancelled: nothing happens
    Settle();
    QVERIFY(test.app().documents().empty());
    // Setting fileToOpen makes the next Open command receive that path.
    test.script().fileToOpen = files.Write("chosen.png", ColourImage(20, 10), OutputFormat::kPng);
    test.frame().action(demo::kFileOpen)->trigger();
    Settle();
    QCOMPARE(test.app().documents().size(), std::size_t{1});
    // The document's title is the file name without its folder.
    QCOMPARE(test.app().documents().front()->title(), QString("chosen.png"));
  }

  void OpeningAnOpenFileAgainActivatesIt() {
    TestFiles files;
    const QString first = files.Write("a.png", ColourImage(20, 10), OutputFormat::kPng);
    const QString second = files.Write("b.png", ColourImage(20, 10), OutputFormat::kPng);
    AppUnderTest test;
    QVERIFY(test.Start());
    CTarnelDoc* a = test.app().OpenDocumentFile(first);
    test.app().OpenDocumentFile(second);
    // Opening a path that is already open returns the existing document instead of loading a
    // second copy, and makes that document active again.
    QCOMPARE(test.app().OpenDocumentFile(first), a);
    Settle();
    QCOMPARE(test.app().documents().size(), std::size_t{2});
    QCOMPARE(test.frame().activeDocument(), a);
  }
};

}  // namespace

std::unique_ptr<QObject> MakeOpenSuite() {
  return std::make_unique<OpenSuite>();
}

}  // namespace demo_test

#include "open_test.moc"
