// SPDX-License-Identifier: Apache-2.0
// The tool on PDF files: scan pages cleaned in place with the rest of the
// file kept, other pages rendered and reported, batches, conversions, and
// refused files that leave nothing behind.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "forms.h"
#include "gtest/gtest.h"
#include "page_removal.h"
#include "pdf_fixtures.h"
#include "tool_options.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using imagekit::testing::MakePdf;
using imagekit::testing::PdfCoding;
using imagekit::testing::PdfFileSpec;
using imagekit::testing::ReadPdfFacts;
using imagekit::testing::ScanSpec;
using imagekit::testing::VectorSpec;
using testing::Cleaned;
using testing::DifferentPixels;
using testing::FormPage;
using testing::ReadBytes;
using testing::RunTool;

imagekit::PagesResult LoadPagesOk(const std::string& path, int dpi = imagekit::kDefaultPdfDpi) {
  imagekit::LoadOptions options;
  options.pdfDpi = dpi;
  imagekit::PagesResult result = imagekit::LoadPages(path, imagekit::Format::kUnknown, options);
  EXPECT_TRUE(result.ok()) << path << ": " << result.error;
  return result;
}

// Reads every page of `input` and of the written `output` back, and checks
// that each written page is the tool's removal of the page read, with the
// tool's default binarization.
void ExpectEveryPageCleaned(const std::string& input, const std::string& output,
                            int dpi = imagekit::kDefaultPdfDpi) {
  const imagekit::PagesResult in = LoadPagesOk(input, dpi);
  const imagekit::PagesResult out = LoadPagesOk(output, dpi);
  ASSERT_EQ(out.pages.size(), in.pages.size()) << output;
  for (std::size_t i = 0; i < in.pages.size(); ++i) {
    const imagekit::Image cleaned =
        RemoveBoxesFromPage(in.pages[i], ToolOptions{}.binarize, false, kDefaultToolMode).cleaned;
    EXPECT_EQ(DifferentPixels(out.pages[i], cleaned), 0) << output << " page " << i + 1;
  }
}

// Whether this build renders PDF pages (Poppler).
bool Renders() {
  return imagekit::PartsOfThisBuild().poppler;
}
constexpr const char* kNoRendering = "this build renders no PDF page (built without Poppler)";

// A scanned form with an invisible text layer, a vector page (unless not
// `vectorPage`) and a JPEG scan; with an annotation, a form field, an outline
// and XMP when `extras`.
std::vector<std::uint8_t> FormPdf(int variant, bool extras = false, bool vectorPage = true) {
  PdfFileSpec spec;
  spec.title = "Application " + std::to_string(variant);
  spec.pages = {ScanSpec(FormPage(variant), PdfCoding::kG4), VectorSpec("Page two"),
                ScanSpec(FormPage(variant + 1), PdfCoding::kJpeg)};
  spec.pages[0].text = "Surname";
  if (!vectorPage) spec.pages.erase(spec.pages.begin() + 1);
  spec.extras = extras;
  return MakePdf(spec);
}

// FormPdf without its vector page where this build cannot render it.
std::vector<std::uint8_t> FormPdfThisBuildReads(int variant) {
  return FormPdf(variant, false, Renders());
}

TEST(ToolPdf, CleansTheScanImagesAndKeepsTheRestOfThePdf) {
  if (!Renders()) GTEST_SKIP() << kNoRendering;
  const std::string dir = testing::FreshFolder("pdf_one");
  const std::vector<std::uint8_t> original = FormPdf(0, true);
  testing::WriteBytes(dir + "/scan.pdf", original);
  ASSERT_EQ(RunTool(dir, "remove scan.pdf -o clean.pdf --report report.json"), 0)
      << testing::ReadText(dir + "/err.txt");
  EXPECT_EQ(ReadBytes(dir + "/scan.pdf"), original);

  ExpectEveryPageCleaned(dir + "/scan.pdf", dir + "/clean.pdf");
  const imagekit::PagesResult out = LoadPagesOk(dir + "/clean.pdf");
  ASSERT_EQ(out.pages.size(), 3u);
  EXPECT_EQ(DifferentPixels(out.pages[0], Cleaned(FormPage(0))), 0);
  EXPECT_EQ(out.pages[0].dpiX, 300);
  EXPECT_EQ(out.pdf->pages[0].kind, imagekit::PdfPageKind::kScanImage);
  EXPECT_EQ(out.pdf->pages[2].kind, imagekit::PdfPageKind::kScanImage);

  const auto before = ReadPdfFacts(original);
  const auto after = ReadPdfFacts(ReadBytes(dir + "/clean.pdf"));
  EXPECT_EQ(after.title, "Application 0");
  EXPECT_EQ(after.mediaBoxes, before.mediaBoxes);
  EXPECT_EQ(after.contents[0], before.contents[0]);  // the text layer
  EXPECT_NE(after.contents[0].find("(Surname) Tj"), std::string::npos);
  EXPECT_EQ(after.contents[2], before.contents[2]);
  EXPECT_EQ(after.imageFilters, (std::vector<std::string>(3, "/CCITTFaxDecode")));
  // The outline, the form, the XMP and the first page's annotations, byte
  // for byte.
  for (const char* entry : {"/Outlines", "/AcroForm", "/Metadata", "page 1 /Annots"}) {
    EXPECT_EQ(before.kept.count(entry), 1u) << entry;
  }
  EXPECT_EQ(after.kept, before.kept);

  // The vector page was rendered at 300 dpi, and both the messages and the
  // report say so.
  const std::string errors = testing::ReadText(dir + "/err.txt");
  EXPECT_NE(errors.find("scan.pdf: page 2: the page holds no single scan image; rendered at 300 "
                        "dpi, written as an image-only page"),
            std::string::npos)
      << errors;
  const auto report = nlohmann::json::parse(testing::ReadText(dir + "/report.json"));
  const auto& pages = report["files"][0]["pages"];
  EXPECT_EQ(pages[0]["pdfPage"], "scan image");
  EXPECT_EQ(pages[1]["pdfPage"], "rendered at 300 dpi");
  EXPECT_NEAR(pages[1]["width"].get<int>(), 297.5 * 300 / 72, 1);
}

TEST(ToolPdf, BatchIntoAFolderWithTwoJobsAndAnotherDpi) {
  if (!Renders()) GTEST_SKIP() << kNoRendering;
  const std::string dir = testing::FreshFolder("pdf_batch");
  for (int i = 0; i < 3; ++i)
    testing::WriteBytes(dir + "/f" + std::to_string(i) + ".pdf", FormPdf(i));
  ASSERT_EQ(RunTool(dir, "remove f0.pdf f1.pdf f2.pdf -d out -j 2 -q --dpi 100"), 0)
      << testing::ReadText(dir + "/err.txt");
  EXPECT_EQ(testing::ReadText(dir + "/err.txt"), "");  // -q: no notes
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string name = std::string("f").append(std::to_string(i)).append(".pdf");
    ExpectEveryPageCleaned(dir + "/" + name, dir + "/out/" + name, 100);
    const imagekit::PagesResult out = LoadPagesOk(dir + "/out/" + name);
    ASSERT_EQ(out.pages.size(), 3u);
    EXPECT_EQ(DifferentPixels(out.pages[0], Cleaned(FormPage(i))), 0);
    EXPECT_NEAR(out.pages[1].width, 297.5 * 100 / 72, 1);  // the image-only page, at 100 dpi
  }
}

// Ink pixels of `image` inside `box`, leaving out those inside `except`.
int InkIn(const imagekit::Image& image, const testing::PixelBox& box,
          const testing::PixelBox& except = {0, 0, -1, -1}) {
  int ink = 0;
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) {
      const bool excepted =
          x >= except.left && x <= except.right && y >= except.top && y <= except.bottom;
      const imagekit::Rgb c = image.ColorAt(x, y);
      ink += !excepted && c.red + c.green + c.blue <= 382;
    }
  }
  return ink;
}

// The written file itself, read back: on every page the stroke through each
// row is whole and nothing else of the row's frame is left.
TEST(ToolPdf, StrokeThroughEachRowSurvivesAndTheFrameIsGone) {
  const std::string dir = testing::FreshFolder("pdf_drawn");
  const int variants[] = {0, 2, 5};
  PdfFileSpec spec;
  for (int variant : variants) spec.pages.push_back(ScanSpec(FormPage(variant, 3), PdfCoding::kG4));
  spec.extras = true;
  const std::vector<std::uint8_t> original = MakePdf(spec);
  testing::WriteBytes(dir + "/drawn.pdf", original);
  ASSERT_EQ(RunTool(dir, "remove drawn.pdf -o clean.pdf -q"), 0)
      << testing::ReadText(dir + "/err.txt");
  const imagekit::PagesResult in = LoadPagesOk(dir + "/drawn.pdf");
  const imagekit::PagesResult out = LoadPagesOk(dir + "/clean.pdf");
  ASSERT_EQ(out.pages.size(), std::size(variants));
  for (std::size_t page = 0; page < std::size(variants); ++page) {
    const std::vector<testing::FormRow> rows = testing::FormRows(variants[page], 3);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE("page " + std::to_string(page + 1) + ", row " + std::to_string(r + 1));
      const testing::PixelBox& stroke = rows[r].stroke;
      const int strokeArea = (stroke.right - stroke.left + 1) * (stroke.bottom - stroke.top + 1);
      ASSERT_GT(InkIn(in.pages[page], rows[r].frame, stroke), 1000);  // drawn
      EXPECT_EQ(InkIn(out.pages[page], stroke), strokeArea);
      EXPECT_EQ(InkIn(out.pages[page], rows[r].frame, stroke), 0);
    }
  }
  const auto before = ReadPdfFacts(original);
  for (const char* entry : {"/Outlines", "/AcroForm", "/Metadata", "page 1 /Annots"}) {
    EXPECT_EQ(before.kept.count(entry), 1u) << entry;
  }
  EXPECT_EQ(ReadPdfFacts(ReadBytes(dir + "/clean.pdf")).kept, before.kept);
}

// A build without Poppler refuses a PDF with a page to render, saying why,
// and writes nothing; its scan-only PDFs are cleaned as in any build.
TEST(ToolPdf, WithoutRenderingPagesThatNeedItAreRefusedWithTheReason) {
  if (Renders()) GTEST_SKIP() << "this build renders pages";
  const std::string dir = testing::FreshFolder("pdf_no_rendering");
  testing::WriteBytes(dir + "/mixed.pdf", FormPdf(0));
  testing::WriteBytes(dir + "/scans.pdf", FormPdfThisBuildReads(1));
  EXPECT_EQ(RunTool(dir, "remove mixed.pdf scans.pdf -d out -q"), 1);
  const std::string errors = testing::ReadText(dir + "/err.txt");
  EXPECT_NE(errors.find("mixed.pdf: page 2: the page holds no single scan image and would have to "
                        "be rendered, which needs Poppler"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(fs::exists(dir + "/out/mixed.pdf"));
  ExpectEveryPageCleaned(dir + "/scans.pdf", dir + "/out/scans.pdf");
}

TEST(ToolPdf, ConvertsBetweenPdfAndTiff) {
  const std::string dir = testing::FreshFolder("pdf_convert");
  testing::WriteBytes(dir + "/scan.pdf", FormPdfThisBuildReads(3));
  const std::size_t pages = Renders() ? 3 : 2;
  ASSERT_EQ(RunTool(dir, "remove scan.pdf -o pages.tif -q"), 0)
      << testing::ReadText(dir + "/err.txt");
  ExpectEveryPageCleaned(dir + "/scan.pdf", dir + "/pages.tif");
  const imagekit::PagesResult tiff = LoadPagesOk(dir + "/pages.tif");
  ASSERT_EQ(tiff.pages.size(), pages);
  EXPECT_EQ(DifferentPixels(tiff.pages[0], Cleaned(FormPage(3))), 0);

  ASSERT_EQ(RunTool(dir, "remove pages.tif -o again.pdf -q"), 0)
      << testing::ReadText(dir + "/err.txt");
  const imagekit::PagesResult pdf = LoadPagesOk(dir + "/again.pdf");
  ASSERT_EQ(pdf.pages.size(), pages);
  for (std::size_t i = 0; i < pages; ++i) {
    EXPECT_EQ(DifferentPixels(pdf.pages[i], Cleaned(tiff.pages[i])), 0) << i;
  }
}

TEST(ToolPdf, RefusedPdfsLeaveNothingBehind) {
  const std::string dir = testing::FreshFolder("pdf_refused");
  PdfFileSpec locked;
  locked.pages = {ScanSpec(FormPage(0), PdfCoding::kG4)};
  locked.userPassword = "secret";
  locked.ownerPassword = "owner";
  testing::WriteBytes(dir + "/locked.pdf", MakePdf(locked));
  std::vector<std::uint8_t> truncated = FormPdfThisBuildReads(1);
  truncated.resize(truncated.size() / 3);
  testing::WriteBytes(dir + "/broken.pdf", truncated);
  testing::WriteBytes(dir + "/good.pdf", FormPdfThisBuildReads(2));
  EXPECT_EQ(RunTool(dir, "remove locked.pdf broken.pdf good.pdf -d out -q"), 1);
  const std::string errors = testing::ReadText(dir + "/err.txt");
  EXPECT_NE(errors.find("locked.pdf: the PDF is encrypted"), std::string::npos) << errors;
  EXPECT_NE(errors.find("broken.pdf: the PDF is damaged"), std::string::npos) << errors;
  EXPECT_TRUE(fs::exists(dir + "/out/good.pdf"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/out"), fs::directory_iterator()), 1);
}

// `pdf` with the first `from` after the document information's title
// changed to `to` (of the same length), so that only an object no page uses
// is damaged.
std::vector<std::uint8_t> WithInfoDamaged(std::vector<std::uint8_t> pdf, const std::string& from,
                                          const std::string& to) {
  const std::string text(pdf.begin(), pdf.end());
  const std::size_t title = text.find("/Title");
  const std::size_t at = text.find(from, title);
  EXPECT_NE(title, std::string::npos);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) std::copy(to.begin(), to.end(), pdf.begin() + static_cast<long>(at));
  return pdf;
}

// `pdf` with its first page's /Parent pointing at a stream instead of the
// page tree (a case the PDF fuzz target found).
std::vector<std::uint8_t> WithParentAStream(const std::vector<std::uint8_t>& pdf) {
  QPDF document;
  document.processMemoryFile("form", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFObjectHandle page = document.getAllPages().front();
  page.replaceKey("/Parent", page.getKey("/Contents"));
  QPDFWriter writer(document);
  writer.setOutputMemory();
  writer.write();
  const auto buffer = writer.getBufferSharedPointer();
  return {buffer->getBuffer(), buffer->getBuffer() + buffer->getSize()};
}

// Damage outside the pages is found whatever the output: the file is refused
// with the same text as a PDF output, and nothing is written.
TEST(ToolPdf, DamageOutsideThePagesIsRefusedForEveryOutput) {
  const std::string dir = testing::FreshFolder("pdf_damaged");
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"endobj.pdf", WithInfoDamaged(FormPdfThisBuildReads(3), "endobj", "endobx")},
      {"dictionary.pdf", WithInfoDamaged(FormPdfThisBuildReads(4), ">>", "}}")},
      {"parent.pdf", WithParentAStream(FormPdfThisBuildReads(5))},
  };
  for (const auto& c : cases) {
    testing::WriteBytes(dir + "/" + c.name, c.bytes);
    for (const char* output : {"out.pdf", "out.tif", "out.png"}) {
      SCOPED_TRACE(std::string(c.name) + " to " + output);
      EXPECT_EQ(RunTool(dir, std::string("remove ") + c.name + " -o " + output + " -q"), 1);
      const std::string errors = testing::ReadText(dir + "/err.txt");
      EXPECT_EQ(errors.rfind(std::string("ostrel: ") + c.name + ": ", 0), 0u) << errors;
      EXPECT_NE(errors.find("the PDF is damaged"), std::string::npos) << errors;
      EXPECT_FALSE(fs::exists(dir + "/" + output));
    }
  }
}

}  // namespace
}  // namespace ostrel::cli
