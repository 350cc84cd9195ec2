// SPDX-License-Identifier: Apache-2.0
// The PDF codec: scan pages read at their own resolution in each coding,
// other pages rendered, cleaned pages written back with the rest of the file
// kept, and encrypted, damaged and huge files refused.
#include <algorithm>

#include "fixtures.h"
#include "gtest/gtest.h"
#include "imagekit/imagekit.h"
#include "pdf_fixtures.h"

namespace imagekit::testing {
namespace {

// Whether this build renders pages (Poppler), and reads JBIG2 scans
// (jbig2dec, or else by rendering).
bool Renders() {
  return PartsOfThisBuild().poppler;
}
bool ReadsJbig2() {
  return PartsOfThisBuild().jbig2dec || Renders();
}
constexpr const char* kNoRendering = "this build renders no PDF page (built without Poppler)";
// What a build without Poppler says of a page it would have to render.
constexpr const char* kRenderingLeftOut =
    "the page holds no single scan image and would have to be rendered, which needs Poppler";

// Loads every page with the format left for the loader to detect from the bytes, so each test also
// checks that the data is recognised as PDF. The dpi is applied only to pages that have to be
// rendered: scan pages keep the resolution of their own page (see the ScanPage test).
PagesResult LoadPdf(const Bytes& bytes, int dpi = kDefaultPdfDpi) {
  LoadOptions options;
  options.pdfDpi = dpi;
  return LoadPagesFromMemory(bytes.data(), bytes.size(), Format::kUnknown, options);
}

// The image reduced to 1 bit with palette white, black (the cleaned pages' form).
Image OneBit(const Image& image) {
  // Both the bits and the palette entries flip, so every pixel keeps its colour while index 0
  // becomes white and 1 black. After this, filling pixel bytes with 0 paints them white, which the
  // write tests use to "erase" rows.
  Image mono = ReduceTo1Bit(image);
  if (mono.palette[0] == Rgb{0, 0, 0}) {
    for (std::uint8_t& byte : mono.pixels) byte = static_cast<std::uint8_t>(~byte);
    std::swap(mono.palette[0], mono.palette[1]);
  }
  return mono;
}

// Counts pixels whose channel sum is at most 382, the lower half of 0..765: (127,127,128) sums to
// 382 and counts; (128,128,127) sums to 383 and does not.
std::int64_t DarkPixels(const Image& image) {
  std::int64_t dark = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.ColorAt(x, y);
      dark += c.red + c.green + c.blue <= 382;
    }
  }
  return dark;
}

// One row of the parameterised scan test; `name` becomes the test's suffix through the lambda
// given to INSTANTIATE_TEST_SUITE_P.
struct CodingCase {
  const char* name;
  PdfCoding coding;
  int bitsPerPixel;  // of the pattern stored
  double tolerance;  // mean colour difference allowed (lossy JPEG)
};

class ScanPage : public ::testing::TestWithParam<CodingCase> {};

TEST_P(ScanPage, GivesItsImageAtItsOwnResolution) {
  const CodingCase& c = GetParam();
  // A JBIG2 page is skipped only when the build can neither decode JBIG2 nor render the page.
  if (c.coding == PdfCoding::kJbig2 && !ReadsJbig2()) GTEST_SKIP() << kNoRendering;
  // At a width of 203, each 1-bit row ends in a partly used byte: 203 = 25 * 8 + 3, so a row takes
  // 26 bytes with 5 spare bits.
  const Image pattern = PatternImage(c.bitsPerPixel, 203, 97);
  // The 200 dpi goes into the page size; LoadPdf uses its default dpi, so the 200 expected below
  // must come from the page itself.
  const Bytes pdf = MakePdf({ScanSpec(pattern, c.coding, 200)});
  const PagesResult loaded = LoadPdf(pdf);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  EXPECT_EQ(loaded.format, Format::kPdf);
  ASSERT_EQ(loaded.pages.size(), 1u);
  ASSERT_TRUE(loaded.pdf);
  // On failure, renderReason tells why the page was rendered instead of read as a scan.
  EXPECT_EQ(loaded.pdf->pages[0].kind, PdfPageKind::kScanImage)
      << loaded.pdf->pages[0].renderReason;
  const Image& page = loaded.pages[0];
  EXPECT_EQ(page.dpiX, 200);
  EXPECT_EQ(page.dpiY, 200);
  // A tolerance of 0 demands identical pixels for the lossless codings; only JPEG is allowed a
  // mean difference, below 4.0.
  if (c.tolerance == 0) {
    EXPECT_EQ(MaxColourDifference(page, pattern), 0);
  } else {
    EXPECT_LT(MeanColourDifference(page, pattern), c.tolerance);
  }
  // A 1-bit pattern must also come back as 1 bit per pixel, not widened to grey.
  if (c.bitsPerPixel == 1) {
    EXPECT_EQ(page.bitsPerPixel, 1);
  }
}

// Test names end in the case's name, e.g. Codings/ScanPage.GivesItsImageAtItsOwnResolution/G4.
INSTANTIATE_TEST_SUITE_P(Codings, ScanPage,
                         ::testing::Values(CodingCase{"G4", PdfCoding::kG4, 1, 0},
                                           CodingCase{"G4Mask", PdfCoding::kG4Mask, 1, 0},
                                           CodingCase{"G4BlackIs1", PdfCoding::kG4BlackIs1, 1, 0},
                                           CodingCase{"Jbig2", PdfCoding::kJbig2, 1, 0},
                                           CodingCase{"G3", PdfCoding::kG3, 1, 0},
                                           CodingCase{"G3TwoD", PdfCoding::kG3TwoD, 1, 0},
                                           CodingCase{"FlateBits", PdfCoding::kFlateBits, 1, 0},
                                           CodingCase{"FlateGrey", PdfCoding::kFlateGrey, 8, 0},
                                           CodingCase{"FlateRgb", PdfCoding::kFlateRgb, 24, 0},
                                           CodingCase{"Jpeg", PdfCoding::kJpeg, 8, 4.0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(PdfRead, VectorPageIsRenderedAtTheAskedResolution) {
  if (!Renders()) GTEST_SKIP() << kNoRendering;
  const PagesResult loaded = LoadPdf(MakePdf({VectorSpec("Name")}), 150);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  EXPECT_EQ(loaded.pdf->pages[0].kind, PdfPageKind::kRendered);
  EXPECT_FALSE(loaded.pdf->pages[0].renderReason.empty());
  const Image& page = loaded.pages[0];
  // A vector page is A6, 297.5 x 421 points. At 150 dpi that is 297.5 * 150 / 72 ≈ 619.8 by 421 *
  // 150 / 72 ≈ 877.1 pixels; the margin of 1 allows for rounding.
  EXPECT_NEAR(page.width, 297.5 * 150 / 72, 1);
  EXPECT_NEAR(page.height, 421 * 150 / 72, 1);
  EXPECT_EQ(page.dpiX, 150);
  // OneBit first turns the render into black on white, so only the drawn lines and text are
  // counted as dark.
  EXPECT_GT(DarkPixels(OneBit(page)), 1000);  // the lines of the boxes and the text
}

TEST(PdfRead, RotatedPageIsRenderedAsDisplayed) {
  if (!Renders()) GTEST_SKIP() << kNoRendering;
  PdfPageSpec vector = VectorSpec();
  // /Rotate 90 swaps the displayed sides. At 72 dpi one point is one pixel, so the image is
  // expected to be 421 wide and 297.5 high.
  vector.rotate = 90;
  const PagesResult loaded = LoadPdf(MakePdf({vector}), 72);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  EXPECT_NEAR(loaded.pages[0].width, 421, 1);
  EXPECT_NEAR(loaded.pages[0].height, 297.5, 1);
}

TEST(PdfRead, MixedPagesEachTakeTheirWay) {
  if (!Renders()) GTEST_SKIP() << kNoRendering;
  const Image bits = PatternImage(1, 64, 80);
  // Three pages: G4 and JPEG scans are read as images, while the vector page between them is
  // rendered.
  const PagesResult loaded = LoadPdf(MakePdf({ScanSpec(bits, PdfCoding::kG4), VectorSpec(),
                                              ScanSpec(PatternImage(8, 40, 30), PdfCoding::kJpeg)}),
                                     72);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  ASSERT_EQ(loaded.pages.size(), 3u);
  EXPECT_EQ(loaded.pdf->pages[0].kind, PdfPageKind::kScanImage);
  EXPECT_EQ(loaded.pdf->pages[1].kind, PdfPageKind::kRendered);
  EXPECT_EQ(loaded.pdf->pages[2].kind, PdfPageKind::kScanImage);
  // Loading the first page alone gives the same first page.
  const Bytes two = MakePdf({ScanSpec(bits, PdfCoding::kG4), VectorSpec()});
  // A single-page load of a file whose second page needs rendering must still give the G4 scan
  // exactly.
  const LoadResult first = LoadFromMemory(two.data(), two.size());
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(MaxColourDifference(first.image, bits), 0);
}

// `says` is a substring the error text must contain, not the whole message.
struct RefusedCase {
  const char* name;
  Bytes bytes;
  const char* says;
};

// The file's largest stream with its middle overwritten: the scan image's data.
Bytes WithDamagedImage(Bytes pdf) {
  // Stream data starts after "stream\n" (7 bytes) and runs to "endstream". The compare skips
  // matches that are the tail of "endstream\n", which also contains "stream\n". The longest stream
  // wins.
  const std::string text(pdf.begin(), pdf.end());
  std::size_t best = 0, bestLength = 0;
  for (std::size_t at = text.find("stream\n"); at != std::string::npos;
       at = text.find("stream\n", at + 1)) {
    const std::size_t end = text.find("endstream", at + 7);
    if (end != std::string::npos && end - at > bestLength && text.compare(at - 3, 3, "end") != 0) {
      best = at + 7;
      bestLength = end - best;
    }
  }
  // XORs the second quarter of the stream's data: for a 1000-byte stream, bytes 250 to 499. If no
  // stream was found, best and bestLength stay 0 and nothing changes.
  for (std::size_t i = best + bestLength / 4; i < best + bestLength / 2; ++i) pdf[i] ^= 0x5a;
  return pdf;
}

TEST(PdfRead, EncryptedDamagedAndHugeFilesAreRefusedWithAClearText) {
  const Image grey = PatternImage(8, 120, 90);
  const Bytes good = MakePdf({ScanSpec(grey, PdfCoding::kFlateGrey)});
  PdfPageSpec huge = ScanSpec(grey, PdfCoding::kFlateGrey);
  // The image dictionary claims 100000 x 100000 pixels, 10^10 in all, while its data stays 120 x
  // 90.
  huge.claimedSide = 100000;
  // Dictionaries that declare another size than their data: a JBIG2 page
  // larger than its image, a Flate stream far too short for its pixels.
  PdfPageSpec jbig2 = ScanSpec(PatternImage(1, 64, 64), PdfCoding::kJbig2);
  // The image dictionary claims 32 x 32 while the JBIG2 data holds a 64 x 64 page, as the expected
  // message below states.
  jbig2.claimedSide = 32;
  PdfPageSpec flate = ScanSpec(PatternImage(24, 64, 64), PdfCoding::kFlateRgb);
  // A claimed 16384 x 16384 RGB image needs 16384 * 16384 * 3 = 805,306,368 bytes, but the stream
  // holds the data of 64 x 64 pixels.
  flate.claimedSide = 16384;
  PdfPageSpec hugePage = VectorSpec();
  // 14400 / 72 = 200 inches a side.
  hugePage.pageWidth = hugePage.pageHeight = 14400;  // 200 inches square
  PdfFileSpec locked;
  locked.pages = {ScanSpec(grey, PdfCoding::kFlateGrey)};
  locked.userPassword = "user";
  locked.ownerPassword = "owner";
  PdfFileSpec restricted = locked;
  // With only an owner password set, the file opens without asking for one but is still encrypted
  // and must be refused.
  restricted.userPassword.clear();  // opens without a password, still encrypted
  std::vector<RefusedCase> cases = {
      {"encrypted", MakePdf(locked), "encrypted"},
      {"encrypted, empty user password", MakePdf(restricted), "encrypted"},
      {"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
       "damaged"},
      {"damaged image data", WithDamagedImage(good), "damaged"},
      {"huge image", MakePdf({huge}), "larger than the limit"},
      // Refused before rendering where a build renders, as one to render where not.
      {"huge page", MakePdf({hugePage}), Renders() ? "larger than the limit" : kRenderingLeftOut},
      {"Flate stream too short", MakePdf({flate}),
       "the PDF file declares 16384 x 16384 pixels, more than its"},
  };
  // The JBIG2 decoder checks the page against the image; a build without it
  // renders JBIG2 scans, or refuses them when it renders nothing.
  if (PartsOfThisBuild().jbig2dec) {
    cases.push_back({"JBIG2 page larger than its image", MakePdf({jbig2}),
                     "the JBIG2 page of 64 x 64 pixels differs from the image's 32 x 32"});
  } else if (!Renders()) {
    cases.push_back({"JBIG2 page larger than its image", MakePdf({jbig2}), kRenderingLeftOut});
  }
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PagesResult loaded = LoadPdf(c.bytes);
    EXPECT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error.find(c.says), std::string::npos) << loaded.error;
  }
}

// The page limit of every format: all pages of a longer file are refused
// before any is read; its first page alone is still read.
TEST(PdfRead, PageCountIsCapped) {
  // One page over kMaxPages. The expected text below names 10000 as the limit.
  const std::vector<PdfPageSpec> pages(static_cast<std::size_t>(kMaxPages) + 1, VectorSpec());
  const Bytes pdf = MakePdf(pages);
  const PagesResult all = LoadPdf(pdf);
  EXPECT_FALSE(all.ok());
  EXPECT_EQ(all.error, "the file has more than 10000 pages, the limit for one file");
  // A single-page load is not refused for the page count. Its first page is a vector page, so it
  // loads only where the build renders, and otherwise fails with the rendering reason.
  const LoadResult first = LoadFromMemory(pdf.data(), pdf.size());
  if (Renders()) {
    EXPECT_TRUE(first.ok()) << first.error;
  } else {
    EXPECT_NE(first.error.find(kRenderingLeftOut), std::string::npos) << first.error;
  }
}

// A build without Poppler reads and writes scan pages, and refuses a file
// with a page it would have to render, saying why.
TEST(PdfRead, WithoutRenderingPagesThatNeedItAreRefusedWithTheReason) {
  // Runs only in builds without Poppler.
  if (Renders()) GTEST_SKIP() << "this build renders pages";
  const Image bits = PatternImage(1, 64, 80);
  std::vector<std::pair<const char*, Bytes>> cases = {
      {"vector page", MakePdf({VectorSpec("Name")})},
      {"scan, then vector page", MakePdf({ScanSpec(bits, PdfCoding::kG4), VectorSpec()})},
  };
  // JBIG2 scans join the refused cases only when the build has neither decoder nor renderer.
  if (!ReadsJbig2()) cases.emplace_back("JBIG2 scan", MakePdf({ScanSpec(bits, PdfCoding::kJbig2)}));
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const PagesResult loaded = LoadPdf(bytes);
    EXPECT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error.find(kRenderingLeftOut), std::string::npos) << loaded.error;
    // The error must also name the build option that left rendering out.
    EXPECT_NE(loaded.error.find("OSTREL_WITH_POPPLER=OFF"), std::string::npos) << loaded.error;
  }
  // A file with only a G4 scan still loads, pixel for pixel, without Poppler.
  const PagesResult scan = LoadPdf(MakePdf({ScanSpec(bits, PdfCoding::kG4)}));
  ASSERT_TRUE(scan.ok()) << scan.error;
  EXPECT_EQ(MaxColourDifference(scan.pages[0], bits), 0);
}

TEST(PdfWrite, ScanPageGetsTheCleanedImageAndKeepsTheRest) {
  const Image scan = PatternImage(1, 203, 97);
  PdfFileSpec spec;
  // The 1-bit pattern is stored as 8-bit Flate grey. The written page is expected back as CCITT
  // (/CCITTFaxDecode below).
  spec.pages = {ScanSpec(scan, PdfCoding::kFlateGrey, 150)};
  spec.pages[0].text = "Hidden words";
  spec.title = "Form 12";
  const Bytes original = MakePdf(spec);
  const PagesResult loaded = LoadPdf(original);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  // A "cleaned" page: the scan with its top half erased.
  Image cleaned = OneBit(loaded.pages[0]);
  // Sets the first 40 rows, stride bytes each, to index 0: white after OneBit.
  std::fill(cleaned.pixels.begin(), cleaned.pixels.begin() + cleaned.stride * 40, 0);
  // Passing the loaded file as the source makes Encode replace the page images while keeping the
  // rest of the file.
  const EncodeResult written = Encode({cleaned}, OutputFormat::kPdf, loaded.pdf.get());
  ASSERT_EQ(written.error, "");

  const PdfFacts before = ReadPdfFacts(original);
  const PdfFacts after = ReadPdfFacts(written.bytes);
  ASSERT_TRUE(after.opened);
  EXPECT_EQ(after.title, "Form 12");
  EXPECT_EQ(after.mediaBoxes, before.mediaBoxes);
  // Equal content streams show that only the image data changed: its placement and the hidden text
  // layer are kept.
  EXPECT_EQ(after.contents, before.contents);  // the placement and the text layer
  EXPECT_NE(after.contents[0].find("(Hidden words) Tj"), std::string::npos);
  EXPECT_EQ(after.imageFilters[0], "/CCITTFaxDecode");

  const PagesResult back = LoadPdf(written.bytes);
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.pdf->pages[0].kind, PdfPageKind::kScanImage);
  EXPECT_EQ(MaxColourDifference(back.pages[0], cleaned), 0);
  // The page size is kept, so the written scan is read back at its 150 dpi.
  EXPECT_EQ(back.pages[0].dpiX, 150);
}

TEST(PdfWrite, AnnotationsOutlineXmpAndFormFieldAreKeptByteForByte) {
  PdfFileSpec spec;
  spec.pages = {ScanSpec(PatternImage(1, 120, 80), PdfCoding::kG4, 150),
                ScanSpec(PatternImage(8, 90, 60), PdfCoding::kFlateGrey)};
  spec.extras = true;
  const Bytes original = MakePdf(spec);
  const PagesResult loaded = LoadPdf(original);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  std::vector<Image> cleaned;
  for (const Image& page : loaded.pages) cleaned.push_back(OneBit(page));
  // Only the first page is erased, 30 rows of it; the second is only reduced to 1 bit.
  std::fill(cleaned[0].pixels.begin(), cleaned[0].pixels.begin() + cleaned[0].stride * 30, 0);
  const EncodeResult written = Encode(cleaned, OutputFormat::kPdf, loaded.pdf.get());
  ASSERT_EQ(written.error, "");

  const PdfFacts before = ReadPdfFacts(original);
  const PdfFacts after = ReadPdfFacts(written.bytes);
  ASSERT_TRUE(after.opened);
  for (const char* entry : {"/Outlines", "/AcroForm", "/Metadata", "page 1 /Annots"}) {
    // Each entry must exist in the original before it is compared, since at() throws for a missing
    // key.
    ASSERT_EQ(before.kept.count(entry), 1u) << entry;
    EXPECT_EQ(after.kept.at(entry), before.kept.at(entry)) << entry;
  }
  EXPECT_NE(before.kept.at("/Metadata").find("<xmp:CreatorTool>"), std::string::npos);
  // The whole map must match, which also covers catalogue entries beyond the four named above.
  EXPECT_EQ(after.kept, before.kept);
  const PagesResult back = LoadPdf(written.bytes);
  ASSERT_TRUE(back.ok()) << back.error;
  ASSERT_EQ(back.pages.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(MaxColourDifference(back.pages[i], cleaned[i]), 0);
}

TEST(PdfWrite, EveryCodingRoundTripsThroughG4) {
  for (PdfCoding coding : {PdfCoding::kG4, PdfCoding::kG4Mask, PdfCoding::kG4BlackIs1,
                           PdfCoding::kJbig2, PdfCoding::kJpeg, PdfCoding::kFlateRgb}) {
    // The trace shows the coding as its enum number.
    SCOPED_TRACE(static_cast<int>(coding));
    // `continue` leaves the other codings running where JBIG2 cannot be read.
    if (coding == PdfCoding::kJbig2 && !ReadsJbig2()) continue;
    // Only the RGB Flate coding gets a 24-bit pattern; the others store 1 bit.
    const Image pattern = PatternImage(coding == PdfCoding::kFlateRgb ? 24 : 1, 77, 51);
    const PagesResult loaded = LoadPdf(MakePdf({ScanSpec(pattern, coding)}));
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    const Image cleaned = OneBit(loaded.pages[0]);
    const EncodeResult written = Encode({cleaned}, OutputFormat::kPdf, loaded.pdf.get());
    ASSERT_EQ(written.error, "");
    const PagesResult back = LoadPdf(written.bytes);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(MaxColourDifference(back.pages[0], cleaned), 0);
  }
}

TEST(PdfWrite, RenderedPageBecomesAnImageOnlyPageOfTheSameSize) {
  if (!Renders()) GTEST_SKIP() << kNoRendering;
  PdfPageSpec vector = VectorSpec("Visible");
  // /Rotate 270 displays the A6 page sideways: 421 points wide and 297.5 high.
  vector.rotate = 270;
  const Bytes original = MakePdf({vector, ScanSpec(PatternImage(1, 64, 64), PdfCoding::kG4)});
  const PagesResult loaded = LoadPdf(original, 72);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  const Image cleaned = OneBit(loaded.pages[0]);
  const EncodeResult written =
      Encode({cleaned, OneBit(loaded.pages[1])}, OutputFormat::kPdf, loaded.pdf.get());
  ASSERT_EQ(written.error, "");
  const PdfFacts after = ReadPdfFacts(written.bytes);
  ASSERT_TRUE(after.opened);
  ASSERT_EQ(after.mediaBoxes.size(), 2u);
  // Displayed as before: 421 wide, 297.5 high, now without rotation.
  EXPECT_EQ(after.mediaBoxes[0], (std::vector<double>{0, 0, 421, 297.5}));
  EXPECT_EQ(after.rotate[0], 0);
  // The written page holds only the cleaned image, so the visible text is gone from its content.
  EXPECT_EQ(after.contents[0].find("Visible"), std::string::npos);
  EXPECT_EQ(after.imageFilters[0], "/CCITTFaxDecode");
  const PagesResult back = LoadPdf(written.bytes, 72);
  ASSERT_TRUE(back.ok()) << back.error;
  // The rendered page, once written, reads back as a plain scan.
  EXPECT_EQ(back.pdf->pages[0].kind, PdfPageKind::kScanImage);
  EXPECT_EQ(MaxColourDifference(back.pages[0], cleaned), 0);
}

TEST(PdfWrite, ImagesWithoutASourceBecomeANewPdf) {
  Image first = OneBit(PatternImage(1, 300, 150));
  first.dpiX = first.dpiY = 150;
  const Image second = OneBit(PatternImage(1, 90, 60));  // no resolution: 300 dpi
  // Without a source file, Encode builds a new PDF, sizing each page from its image's resolution.
  const EncodeResult written = Encode({first, second}, OutputFormat::kPdf);
  ASSERT_EQ(written.error, "");
  const PdfFacts facts = ReadPdfFacts(written.bytes);
  ASSERT_TRUE(facts.opened);
  // 300 x 150 pixels at 150 dpi is 2 x 1 inch, or 144 x 72 points. 90 x 60 pixels at 300 dpi is 90
  // / 300 * 72 = 21.6 by 60 / 300 * 72 = 14.4 points.
  EXPECT_EQ(facts.mediaBoxes,
            (std::vector<std::vector<double>>{{0, 0, 144, 72}, {0, 0, 21.6, 14.4}}));
  const PagesResult back = LoadPdf(written.bytes);
  ASSERT_TRUE(back.ok()) << back.error;
  ASSERT_EQ(back.pages.size(), 2u);
  EXPECT_EQ(MaxColourDifference(back.pages[0], first), 0);
  EXPECT_EQ(MaxColourDifference(back.pages[1], second), 0);
}

}  // namespace
}  // namespace imagekit::testing
