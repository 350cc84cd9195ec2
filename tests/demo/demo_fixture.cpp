// SPDX-License-Identifier: Apache-2.0
#include "demo_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTest>

#include "cmain_frame.h"
#include "strings.h"

namespace demo_test {

namespace {

// Pixels are packed eight to a byte, with the leftmost pixel in the top bit. For example, pixel
// (10, y) lives in byte y * stride + 1 under mask 0x20. A set bit is palette index 1 and a clear
// bit is index 0. The index is not checked, so x and y must lie inside the image.
void SetBit(imagekit::Image& image, int x, int y, bool on) {
  std::uint8_t& byte = image.pixels[static_cast<std::size_t>(y * image.stride + x / 8)];
  const auto mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
  byte = on ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

// A row of `boxes` boxes: top and bottom lines of `thickness` rows, walls
// of `thickness` columns, each box `boxWidth` x `boxHeight` inside.
void DrawBoxRow(imagekit::Image& image, int left, int top, int boxes, int boxWidth, int boxHeight,
                int thickness) {
  // There is one more wall than there are boxes. For example, 10 boxes of 40 with thickness 2 give
  // 10 * 42 + 2 = 422 columns.
  const int width = boxes * (boxWidth + thickness) + thickness;
  FillInk(image, left, top, width, thickness);
  // The bottom line starts below both the top line and the box interior, so the interior rows lie
  // strictly between the two lines.
  FillInk(image, left, top + thickness + boxHeight, width, thickness);
  // Wall n starts at left + n * (boxWidth + thickness) and spans both lines, so every corner is
  // closed.
  for (int wall = 0; wall <= boxes; ++wall) {
    FillInk(image, left + wall * (boxWidth + thickness), top, thickness, boxHeight + 2 * thickness);
  }
}

}  // namespace

imagekit::Image WhiteMonoImage(int width, int height) {
  imagekit::Image image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = 1;
  image.stride = imagekit::Image::StrideFor(width, 1);
  image.palette = {{0, 0, 0}, {255, 255, 255}};
  // Every byte is 0xFF, so every pixel, padding bits included, starts as index 1, which is white
  // in this palette.
  image.pixels.assign(static_cast<std::size_t>(image.stride * height), 0xFF);
  image.dpiX = image.dpiY = 300;
  return image;
}

// Drawing clears bits, so ink is palette index 0, which is black with WhiteMonoImage's palette.
// Nothing is drawn when width or height is zero or negative.
void FillInk(imagekit::Image& image, int left, int top, int width, int height) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) SetBit(image, x, y, false);
  }
}

// A pixel is ink when its channel sum is at most half of white's 765. For example, grey 127 sums
// to 381 and counts as ink, while grey 128 sums to 384 and does not.
bool IsInk(const imagekit::Image& image, int x, int y) {
  const imagekit::Rgb colour = image.ColorAt(x, y);
  return colour.red + colour.green + colour.blue <= 382;
}

imagekit::Image FormImage() {
  imagekit::Image image = WhiteMonoImage(640, 360);
  // The first row spans x 40 to 461 and y 60 to 113, with interior rows 62 to 111.
  DrawBoxRow(image, 40, 60, 10, 40, 50, 2);
  // The second row has a box pitch of 49 and spans x 40 to 434 and y 220 to 281.
  DrawBoxRow(image, 40, 220, 8, 46, 56, 3);
  // Written characters: a "7" in every other box of the first row whose
  // stem runs down through the bottom line, and a "1" in some boxes of the
  // second row.
  for (int box = 0; box < 10; box += 2) {
    // The box pitch is 42, so box 0's "7" starts at x 50, 8 columns inside its wall. Its bar
    // covers rows 70 to 72.
    const int left = 40 + box * 42 + 10;
    FillInk(image, left, 70, 22, 3);
    // The stem moves one column left every third row, from left + 20 at y 72 to left + 5 at y 119.
    // It crosses the bottom line at rows 112 and 113.
    for (int step = 0; step < 48; ++step) FillInk(image, left + 20 - step / 3, 72 + step, 3, 1);
  }
  // This draws a 4 x 40 stroke in boxes 1, 4 and 7 (box 1 starts at x 109). Its rows 235 to 274
  // lie wholly inside the interior, rows 223 to 278.
  for (int box = 1; box < 8; box += 3) FillInk(image, 40 + box * 49 + 20, 235, 4, 40);
  return image;
}

imagekit::Image ColourImage(int width, int height) {
  imagekit::Image image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = 24;
  image.stride = imagekit::Image::StrideFor(width, 24);
  image.pixels.assign(static_cast<std::size_t>(image.stride * height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto at = static_cast<std::size_t>(y * image.stride + 3 * x);
      // std::max keeps a one-pixel-wide image from dividing by zero. For example, with width 100,
      // x 50 maps to 50 * 255 / 99 = 128.
      image.pixels[at] = static_cast<std::uint8_t>((x * 255) / std::max(width - 1, 1));  // blue
      image.pixels[at + 1] =
          static_cast<std::uint8_t>((y * 255) / std::max(height - 1, 1));     // green
      // The red value wraps: x + y = 37 gives 259 % 256 = 3.
      image.pixels[at + 2] = static_cast<std::uint8_t>(((x + y) * 7) % 256);  // red
    }
  }
  image.dpiX = image.dpiY = 96;
  return image;
}

imagekit::Image GreyImage(int width, int height) {
  imagekit::Image image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = 8;
  image.stride = imagekit::Image::StrideFor(width, 8);
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<std::uint8_t>(i);
    // Index i maps to (i, i, i), so each byte is its own grey level, running from 0 at the left
    // column to 255 at the right.
    image.palette.push_back({level, level, level});
  }
  image.pixels.assign(static_cast<std::size_t>(image.stride * height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels[static_cast<std::size_t>(y * image.stride + x)] =
          static_cast<std::uint8_t>((x * 255) / std::max(width - 1, 1));
    }
  }
  return image;
}

std::vector<imagekit::Image> ThreePages() {
  std::vector<imagekit::Image> pages;
  for (int page = 0; page < 3; ++page) {
    // The three pages are 200 x 150, 240 x 180 and 280 x 210.
    imagekit::Image image = WhiteMonoImage(200 + 40 * page, 150 + 30 * page);
    FillInk(image, 10 + 20 * page, 10, 12, 12);
    pages.push_back(std::move(image));
  }
  return pages;
}

AppUnderTest::AppUnderTest() = default;

AppUnderTest::~AppUnderTest() {
  // The app is destroyed first. Settle then runs the posted events and deferred deletions its
  // teardown left, while script_, which the prompts object refers to, still exists.
  app_.reset();
  Settle();
}

bool AppUnderTest::Start(const QStringList& arguments) {
  // The prompts object keeps a reference to script_. Answers set through script() therefore apply
  // whenever a dialog is asked, and the questions asked can be read afterwards.
  app_ = std::make_unique<CTarnelApp>(std::make_unique<ScriptedPrompts>(script_));
  const bool started = app_->InitInstance(arguments);
  // Only a visible main frame is waited on. If the wait fails, Start returns false even when
  // InitInstance succeeded.
  if (app_->mainFrame() != nullptr && app_->mainFrame()->isVisible()) {
    if (!QTest::qWaitForWindowExposed(app_->mainFrame())) return false;
  }
  Settle();
  return started;
}

CMainFrame& AppUnderTest::frame() {
  return *app_->mainFrame();
}

void KeepOnlyTheZoom(const QString& zoom) {
  DemoSettings settings;
  // clear() drops every key in the demo's settings scope before the zoom is written back.
  settings.clear();
  settings.setValue("View/Zoom", zoom);
}

void Settle() {
  // Three rounds let events posted while handling earlier ones, and the deletions they queue, run
  // as well. Deferred deletions are flushed explicitly because processEvents alone does not run
  // them outside an event loop. Work chained deeper than three rounds stays queued.
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

QString TestFiles::Write(const QString& name, const imagekit::Image& image,
                         imagekit::OutputFormat format) const {
  const QString path = Path(name);
  const std::string error = imagekit::Save(image, QFile::encodeName(path).toStdString(), format);
  // A failed write only logs a warning and still returns the path, so the test notices later
  // through the file.
  if (!error.empty()) qWarning("cannot write %s: %s", qPrintable(path), error.c_str());
  return path;
}

QString TestFiles::WriteBytes(const QString& name, const QByteArray& bytes) const {
  const QString path = Path(name);
  QFile file(path);
  // A failed open is silent and the path is still returned. WriteOnly replaces any earlier file of
  // that name.
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  return path;
}

QString TestFiles::WritePages(const QString& name, const std::vector<imagekit::Image>& pages,
                              imagekit::OutputFormat format) const {
  const QString path = Path(name);
  const std::string error =
      imagekit::SavePages(pages, QFile::encodeName(path).toStdString(), format);
  if (!error.empty()) qWarning("cannot write %s: %s", qPrintable(path), error.c_str());
  return path;
}

QByteArray TestFiles::Read(const QString& name) const {
  QFile file(Path(name));
  // A file that cannot be opened yields an empty array, the same result as an empty file.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QStringList TestFiles::Names() const {
  // Only plain files are listed, sorted by name and relative to the folder.
  return QDir(dir_.path()).entryList(QDir::Files, QDir::Name);
}

}  // namespace demo_test
