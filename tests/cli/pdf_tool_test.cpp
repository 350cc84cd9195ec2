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

imagekit::PagesResult LoadPagesOk(const std::string& path) {
  imagekit::PagesResult result = imagekit::LoadPages(path);
  EXPECT_TRUE(result.ok()) << path << ": " << result.error;
  return result;
}

// A scanned form with an invisible text layer, a vector page and a JPEG scan.
std::vector<std::uint8_t> FormPdf(int variant) {
  PdfFileSpec spec;
  spec.title = "Application " + std::to_string(variant);
  spec.pages = {ScanSpec(FormPage(variant), PdfCoding::kG4), VectorSpec("Page two"),
                ScanSpec(FormPage(variant + 1), PdfCoding::kJpeg)};
  spec.pages[0].text = "Surname";
  return MakePdf(spec);
}

TEST(ToolPdf, CleansTheScanImagesAndKeepsTheRestOfThePdf) {
  const std::string dir = testing::FreshFolder("pdf_one");
  const std::vector<std::uint8_t> original = FormPdf(0);
  testing::WriteBytes(dir + "/scan.pdf", original);
  ASSERT_EQ(RunTool(dir, "remove scan.pdf -o clean.pdf --report report.json"), 0)
      << testing::ReadText(dir + "/err.txt");
  EXPECT_EQ(ReadBytes(dir + "/scan.pdf"), original);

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
  const std::string dir = testing::FreshFolder("pdf_batch");
  for (int i = 0; i < 3; ++i)
    testing::WriteBytes(dir + "/f" + std::to_string(i) + ".pdf", FormPdf(i));
  ASSERT_EQ(RunTool(dir, "remove f0.pdf f1.pdf f2.pdf -d out -j 2 -q --dpi 100"), 0)
      << testing::ReadText(dir + "/err.txt");
  EXPECT_EQ(testing::ReadText(dir + "/err.txt"), "");  // -q: no notes
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const imagekit::PagesResult out = LoadPagesOk(dir + "/out/f" + std::to_string(i) + ".pdf");
    ASSERT_EQ(out.pages.size(), 3u);
    EXPECT_EQ(DifferentPixels(out.pages[0], Cleaned(FormPage(i))), 0);
    EXPECT_NEAR(out.pages[1].width, 297.5 * 100 / 72, 1);  // the image-only page, at 100 dpi
  }
}

TEST(ToolPdf, ConvertsBetweenPdfAndTiff) {
  const std::string dir = testing::FreshFolder("pdf_convert");
  testing::WriteBytes(dir + "/scan.pdf", FormPdf(3));
  ASSERT_EQ(RunTool(dir, "remove scan.pdf -o pages.tif -q"), 0)
      << testing::ReadText(dir + "/err.txt");
  const imagekit::PagesResult tiff = LoadPagesOk(dir + "/pages.tif");
  ASSERT_EQ(tiff.pages.size(), 3u);
  EXPECT_EQ(DifferentPixels(tiff.pages[0], Cleaned(FormPage(3))), 0);

  ASSERT_EQ(RunTool(dir, "remove pages.tif -o again.pdf -q"), 0)
      << testing::ReadText(dir + "/err.txt");
  const imagekit::PagesResult pdf = LoadPagesOk(dir + "/again.pdf");
  ASSERT_EQ(pdf.pages.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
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
  std::vector<std::uint8_t> truncated = FormPdf(1);
  truncated.resize(truncated.size() / 3);
  testing::WriteBytes(dir + "/broken.pdf", truncated);
  testing::WriteBytes(dir + "/good.pdf", FormPdf(2));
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
      {"endobj.pdf", WithInfoDamaged(FormPdf(3), "endobj", "endobx")},
      {"dictionary.pdf", WithInfoDamaged(FormPdf(4), ">>", "}}")},
      {"parent.pdf", WithParentAStream(FormPdf(5))},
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
