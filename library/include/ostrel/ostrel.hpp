// SPDX-License-Identifier: Apache-2.0
// C++ API of the Ostrel engine (library ostrel_core): run a removal on an
// image in memory and get back, beside the cleaned image, what the run found.
// No function here throws.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ostrel/gmem.h"

namespace ostrel {

// A 1-bit image, set bit = ink. Rows in memory order, row 0 first; pixel x of
// row y is bit 0x80 >> (x % 8) of byte y * stride + x / 8; each row is padded
// to a multiple of 4 bytes (stride = 4 * ((width + 31) / 32)).
struct MonoImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;
  std::vector<std::uint8_t> bits;

  static std::int32_t StrideFor(std::int32_t width) { return 4 * ((width + 31) / 32); }
  // A white image of the given size (empty on a negative size or no memory).
  static MonoImage Blank(std::int32_t width, std::int32_t height);
  bool Ink(std::int32_t x, std::int32_t y) const {
    return (bits[static_cast<std::size_t>(y) * stride + (x >> 3)] & (0x80 >> (x & 7))) != 0;
  }
  void SetInk(std::int32_t x, std::int32_t y, bool ink) {
    std::uint8_t& byte = bits[static_cast<std::size_t>(y) * stride + (x >> 3)];
    const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
    byte = static_cast<std::uint8_t>(ink ? byte | mask : byte & ~mask);
  }
  bool operator==(const MonoImage&) const = default;
};

struct TickRunInfo {
  std::int32_t firstX = 0, lastX = 0, meanLength = 0, columnCount = 0;
  bool operator==(const TickRunInfo&) const = default;
};

// A detected line (kind 1 solid, 2 broken, 8 short piece) or a group of
// collinear pieces (kind 16) with its members.
struct LineInfo {
  std::int32_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
  std::int32_t span = 0, coveredLength = 0, thickness = 0, density = 0, kind = 0;
  std::vector<LineInfo> members;
  bool operator==(const LineInfo&) const = default;
};

// A point of the page, in pixels (x to the right, y down from row 0).
struct PagePoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const PagePoint&) const = default;
};

// One character box of a row: the inside of the box, between its two walls
// and under the top line, above the bottom line, in page coordinates.
struct CellInfo {
  std::int32_t index = 0;  // place in the row, 0 for the leftmost box
  std::int32_t field = 0;  // field of the row the box belongs to, 0 first
  // The inside as a quadrilateral: top-left, top-right, bottom-right,
  // bottom-left (the lines may slope), and the rectangle that bounds it
  // (inclusive pixel bounds).
  PagePoint corners[4];
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  // The box was placed from the row's pitch where the lines go on past the
  // last wall found, not between two walls found.
  bool inferred = false;
  bool operator==(const CellInfo&) const = default;
};

// An accepted row of boxes: its ends, height in rows, angle in degrees, the
// walls (one tick run each), its two lines and its boxes in reading order.
struct BoxRowInfo {
  std::int32_t leftX = 0, topY = 0, rightX = 0, rightY = 0, height = 0;
  double angle = 0.0;
  std::vector<TickRunInfo> upTicks, downTicks;
  LineInfo topLine, bottomLine;
  // Enhanced mode: the second line of a double top or bottom line, erased
  // with the row (kind 0 when there is none).
  LineInfo outerTopLine, outerBottomLine;
  std::vector<CellInfo> cells;
  bool operator==(const BoxRowInfo&) const = default;
};

// An evidence map of line detection: one bit per image byte, so column c of
// row r stands for pixels 8c to 8c + 7 of image row r. Bit (c, r) is
// 0x80 >> (c % 8) of byte r * stride + c / 8.
struct EvidenceMap {
  std::int32_t width = 0;   // map columns: the image's stride in bytes
  std::int32_t height = 0;  // the image's rows
  std::int32_t stride = 0;  // bytes per map row: width / 8 + 1
  std::vector<std::uint8_t> bits;
  bool Bit(std::int32_t c, std::int32_t r) const {
    return (bits[static_cast<std::size_t>(r) * stride + (c >> 3)] & (0x80 >> (c & 7))) != 0;
  }
  bool operator==(const EvidenceMap&) const = default;
};

// Which rules a removal follows.
//  - kClassic: the rules of the five exported functions, bit for bit.
//  - kEnhanced: the same line detection and line erasure, with box detection
//    and wall erasure that find the rows the classic rules miss (dashed,
//    faded, skewed, broken and stacked rows) and leave tables, ruled grids
//    and underlined fields alone. Its rules are switched by EnhancedOptions.
enum class RemovalMode : std::int32_t { kClassic = 0, kEnhanced = 1 };

// The rules and values of the enhanced mode; the defaults are the measured
// best. Each switch turns one rule on; all off with densityThreshold 8,
// maxRunHeight 15 and rowFillRatio 0.4 gives the classic rows back.
struct EnhancedOptions {
  // Ink pixels an image byte needs to count as line evidence (1 to 8); fewer
  // find dashed and faded lines.
  std::int32_t densityThreshold = 3;
  // Tallest vertical run, in rows, that line tracing still takes for a line (2 to 15).
  std::int32_t maxRunHeight = 15;
  // Pieces of one line that continue one another end to end, or overlap a
  // little on the line's course, are joined into one line even when pieces
  // of other lines were found between them (lines of skewed pages).
  bool joinSkewedLines = true;
  // A row is dropped as filled when more than this share of its boxes are
  // more than 40 percent ink.
  double rowFillRatio = 0.8;
  // Least row distance between the two lines of a row of boxes; rows closer
  // than smallRowDistance must also have their walls at one steady pitch
  // (printed text and the line under it have not).
  std::int32_t minPairDistance = 16;
  std::int32_t smallRowDistance = 20;
  // Stacked rows: a line that became the bottom line of one row may still be
  // the top line of the row below it.
  bool stackedRows = true;
  // Stroke measurement steps one column aside where a wall drifts on a skewed
  // page (sideStep) and over gaps of up to maxWallGap white rows of a broken,
  // faded or dotted wall (oneRowGap, named for its first form); maxWallGap
  // is taken between 0 and 255.
  bool sideStep = true;
  bool oneRowGap = true;
  std::int32_t maxWallGap = 4;
  // A wall of dots (dottedWalls): a first piece of a stroke shorter than
  // three rows still bridges its gap when two more dots follow in its column.
  bool dottedWalls = true;
  // A pair must look like a row of boxes: at least three wall intervals
  // about as wide as the row is high, and more of those than wider ones.
  bool boxShapeGuard = true;
  double boxLikeRatio = 1.6;  // widest box-like interval, in row heights
  // A line whose walls cross a line below that runs along at least half of
  // it, but fail the box shape, is a ruling of a table: its search for a
  // partner ends there.
  bool stopAtCrossedLine = true;
  // A line takes, of the lines below it that make a row of boxes with it,
  // the first that runs along at least half of it, and a shorter one only
  // when there is none: the walls of a row also cross the short lines that
  // handwriting makes inside its boxes.
  bool preferLongPartner = true;
  // A matched wall that splits one box in two unequal halves is a stroke.
  bool strokeWalls = true;
  // Walls that one line's scan missed are looked for where the pitch of
  // the other walls expects them, and beyond the outer walls.
  bool missedWalls = true;
  double missedWallTolerance = 0.15;  // in pitches
  // A wall broken between the lines shows as a short stroke from each line
  // at one place: the two make a wall when together they reach at least
  // brokenWallCover of the lines' distance.
  bool brokenWalls = true;
  double brokenWallCover = 0.8;
  // A wall strip clears only ink runs that lie wholly inside it and are not
  // much wider than the wall, so strokes that cross a wall or lie on it keep
  // their pixels.
  bool stripsKeepStrokes = true;
  // A line running within doubleLineGap rows outside a row's top or bottom
  // line, along the same stretch, is erased with the row (double lines).
  bool doubleLines = true;
  std::int32_t doubleLineGap = 12;
  // A row's erasure stays inside the row: its lines go only from its first
  // wall to its last (a table rule or a label's line running past the row
  // keeps the rest), and its wall strips end two rows outside its lines.
  bool eraseWithinRows = true;
  // Where both lines of a row go on past its outer wall by less than one and
  // a half pitches and end together, the row reaches to their ends (a last
  // wall lost under handwriting); a line that runs on alone does not.
  bool rowsToLineEnds = true;
  // A wall more than twice as wide as the row's others is a bar the row
  // meets (a page border, an edge bar): with stripsKeepStrokes, its strip
  // clears only runs of a usual wall's width, and the bar stays.
  bool keepBarsAtWalls = true;
  // A row's outer walls are looked for (as missed walls, one pitch at a
  // time) as far as the longer of its two lines reaches: a line that lost
  // its end under handwriting does not cut the row short.
  bool wallsToLineEnds = true;
  // A row of boxes up to 2.5 times as wide as high (a date, an amount) passes
  // the box shape when it stands alone: its walls at one steady pitch stop
  // at its lines, and its lines stop at its outer walls (a table's do not).
  bool wideBoxRows = true;
  // A row whose lines are bands at least 8 rows thick and whose walls are of
  // no steady width is white lettering in a black band (a section bar), not
  // a row of boxes: fewer than nine of its walls in ten lie within half
  // the median wall width of it.
  bool keepLetteredBands = true;
  // A row in which no box is found between the walls (its "lines" do not
  // run on between them) and whose walls are 4 columns wide or more is the
  // bars and stems of bold lettering, not a row of boxes.
  bool keepLetterStems = true;
};

struct RemovalReport {
  std::vector<LineInfo> lines;  // the SegmentList after detection
  // As line detection left them: the changes between consecutive rows of
  // full bytes (less the runs tracing dropped), and the tops of those runs.
  EvidenceMap transitionMap, topEdgeMap;
  std::vector<BoxRowInfo> rows;              // the rows of boxes that were erased
  std::int64_t erasedPixels = 0;             // ink pixels removed from the image
  RemovalMode mode = RemovalMode::kClassic;  // the rules the run followed
};

enum class Status : std::int32_t { kOk = 0, kNoMemory = 1, kBadInput = 2 };

struct RemovalOptions {
  RemovalMode mode = RemovalMode::kClassic;
  EnhancedOptions enhanced;  // read in the enhanced mode only

  // Engine parameters set (by ParamCode) before the run starts.
  std::vector<std::pair<std::int32_t, std::int32_t>> params;
  // Testing aid: refuse the n-th allocation of the run (0: never).
  std::int64_t refuseAllocation = 0;
  // Whether the report carries the two evidence maps (RemovalReport::
  // transitionMap and topEdgeMap); without them it is smaller by two maps of
  // an eighth of the image each. They stay empty when false.
  bool reportEvidenceMaps = true;
};

struct RemovalOutcome {
  Status status = Status::kOk;
  MonoImage image;  // the cleaned image (empty unless status is kOk)
  RemovalReport report;
};

// Removes the rows of boxes from `image` (set bit = ink).
RemovalOutcome RemoveBoxes(const MonoImage& image, const RemovalOptions& options = {}) noexcept;

struct DibReading {
  Status status = Status::kOk;
  MonoImage image;       // empty unless status is kOk
  bool topDown = false;  // the DIB declared a negative height
};

// The image the five exports work on when handed the packed 1-bit DIB `dib`:
// its stored rows in memory order (the first stored row is row 0, whichever
// orientation the DIB declares), ink as set bits (every bit is complemented
// when palette entry 0 is black). kBadInput for a block the exports refuse,
// or when the copy cannot be had. The block is only read.
DibReading MonoImageFromPackedDib(GMEM_HANDLE dib) noexcept;

}  // namespace ostrel
