#include "boxes/box_cells.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ostrel::engine {
namespace {

// Share of a stretch's columns in which both lines must have ink for the
// stretch to be a box; gaps between boxes and fields have none.
constexpr double kBoxLineCover = 0.3;
// The same beyond an outer wall, where a box is only inferred.
constexpr double kEndBoxLineCover = 0.7;
// Boxes inferred at most beyond each outer wall.
constexpr std::int32_t kMaxEndBoxes = 2;

// One box before its corners are known: the columns of its inside at the
// row's middle and the outer columns of its two walls.
struct Span {
  std::int32_t innerLeft = 0, innerRight = 0;
  std::int32_t wallLeft = 0, wallRight = 0;  // first column of the left wall, last of the right
  bool inferred = false;
};

std::int32_t Centre(const TickRun& wall) {
  return wall.firstX + (wall.lastX - wall.firstX) / 2;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class RowCells {
 public:
  RowCells(const BitPlane& image, const BoxRow& row)
      : image_(image),
        walls_(row.upTicks),
        top_(CourseOf(*row.topLine)),
        bottom_(CourseOf(*row.bottomLine)) {}

  std::vector<Cell> Find() {
    if (!MeasurePitch()) return {};
    std::vector<Span> spans;
    AddEndBoxes(spans, -1);
    for (std::size_t i = 0; i + 1 < walls_.size(); ++i) AddStretch(spans, walls_[i], walls_[i + 1]);
    AddEndBoxes(spans, +1);
    return Cells(spans);
  }

 private:
  bool Lined(std::int32_t x0, std::int32_t x1, double cover) const {
    return x1 >= x0 && LineCover(image_, top_, x0, x1) >= cover &&
           LineCover(image_, bottom_, x0, x1) >= cover;
  }

  // The pitch and wall width from the stretches that are boxes.
  bool MeasurePitch() {
    std::vector<std::int32_t> distances;
    std::vector<std::int32_t> widths;
    for (std::size_t i = 0; i + 1 < walls_.size(); ++i) {
      if (Lined(walls_[i].lastX + 1, walls_[i + 1].firstX - 1, kBoxLineCover)) {
        distances.push_back(Centre(walls_[i + 1]) - Centre(walls_[i]));
      }
    }
    for (const TickRun& wall : walls_) widths.push_back(wall.lastX - wall.firstX + 1);
    if (distances.empty()) return false;
    pitch_ = Median(distances);
    wallWidth_ = Median(widths);
    return pitch_ > wallWidth_;
  }

  // The stretch between two found walls: one box, several when walls were
  // missed inside it, or a gap.
  void AddStretch(std::vector<Span>& spans, const TickRun& left, const TickRun& right) const {
    if (!Lined(left.lastX + 1, right.firstX - 1, kBoxLineCover)) return;
    const std::int32_t distance = Centre(right) - Centre(left);
    const auto boxes = std::max<std::int32_t>(
        1, static_cast<std::int32_t>(std::lround(double(distance) / pitch_)));
    if (boxes == 1) {
      spans.push_back({left.lastX + 1, right.firstX - 1, left.firstX, right.lastX, false});
      return;
    }
    // Walls placed evenly between the two found ones.
    const double step = double(distance) / boxes;
    const std::int32_t before = (wallWidth_ - 1) / 2;
    std::int32_t innerLeft = left.lastX + 1;
    std::int32_t wallLeft = left.firstX;
    for (std::int32_t k = 1; k <= boxes; ++k) {
      std::int32_t wallFirst = right.firstX;
      std::int32_t wallLast = right.lastX;
      if (k < boxes) {
        wallFirst = static_cast<std::int32_t>(std::lround(Centre(left) + k * step)) - before;
        wallLast = wallFirst + wallWidth_ - 1;
      }
      spans.push_back({innerLeft, wallFirst - 1, wallLeft, wallLast, true});
      innerLeft = wallLast + 1;
      wallLeft = wallFirst;
    }
  }

  // Boxes beyond the outer wall on one side (-1 left, +1 right) where both
  // lines go on for a whole pitch.
  void AddEndBoxes(std::vector<Span>& spans, int side) const {
    std::vector<Span> found;
    std::int32_t wallFirst = walls_.front().firstX;
    std::int32_t wallLast = walls_.back().lastX;
    for (std::int32_t k = 0; k < kMaxEndBoxes; ++k) {
      Span span;
      span.inferred = true;
      if (side < 0) {
        span.wallLeft = wallFirst - pitch_;
        span.wallRight = wallFirst + wallWidth_ - 1;
        span.innerLeft = span.wallLeft + wallWidth_;
        span.innerRight = wallFirst - 1;
        wallFirst = span.wallLeft;
        if (span.wallLeft < 0) break;
      } else {
        span.wallLeft = wallLast - wallWidth_ + 1;
        span.wallRight = wallLast + pitch_;
        span.innerLeft = wallLast + 1;
        span.innerRight = span.wallRight - wallWidth_;
        wallLast = span.wallRight;
        if (span.wallRight >= image_.width) break;
      }
      if (!Lined(span.innerLeft, span.innerRight, kEndBoxLineCover)) break;
      found.push_back(span);
    }
    if (side < 0) std::reverse(found.begin(), found.end());
    spans.insert(spans.end(), found.begin(), found.end());
  }

  // A new field begins after a gap between two boxes. When boxes of the row
  // share walls, every gap parts fields; in a row of separate boxes, only
  // gaps clearly wider than the narrowest one do.
  std::vector<std::int32_t> Fields(const std::vector<Span>& spans) const {
    std::vector<std::int32_t> gaps;
    bool sharedWalls = false;
    for (std::size_t i = 1; i < spans.size(); ++i) {
      const std::int32_t gap = spans[i].wallLeft - spans[i - 1].wallRight - 1;
      gaps.push_back(gap);
      if (gap < 0) sharedWalls = true;
    }
    std::int32_t narrowest = INT32_MAX;
    for (const std::int32_t gap : gaps) {
      if (gap >= 0) narrowest = std::min(narrowest, gap);
    }
    std::vector<std::int32_t> fields(spans.size(), 0);
    for (std::size_t i = 1; i < spans.size(); ++i) {
      const std::int32_t gap = gaps[i - 1];
      const bool parts = gap >= 0 && (sharedWalls || gap > 1.5 * narrowest + 3);
      fields[i] = fields[i - 1] + (parts ? 1 : 0);
    }
    return fields;
  }

  std::vector<Cell> Cells(const std::vector<Span>& spans) const {
    const std::vector<std::int32_t> fields = Fields(spans);
    std::vector<Cell> cells;
    cells.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      Cell cell = Corners(spans[i]);
      cell.index = static_cast<std::int32_t>(i);
      cell.field = fields[i];
      cell.inferred = spans[i].inferred;
      cells.push_back(cell);
    }
    return cells;
  }

  // The inside's first row below the top line and last row above the bottom
  // line at column x.
  double InsideTop(double x) const { return top_.TransitionAt(x) + top_.thickness + 1; }
  double InsideBottom(double x) const { return bottom_.TransitionAt(x); }

  // The walls stand at right angles to the lines: through the inside's
  // columns at the row's middle, leaning by the lines' slope.
  Cell Corners(const Span& span) const {
    const double slope = (top_.slope + bottom_.slope) / 2;
    const double middleX = (span.innerLeft + span.innerRight) / 2.0;
    const double middleY = (InsideTop(middleX) + InsideBottom(middleX)) / 2;
    const auto corner = [&](double columnAtMiddle, bool onTop) {
      double x = columnAtMiddle;
      double y = middleY;
      for (int pass = 0; pass < 2; ++pass) {  // the wall and the line meet
        y = onTop ? InsideTop(x) : InsideBottom(x);
        x = columnAtMiddle - slope * (y - middleY);
      }
      return std::pair<std::int32_t, std::int32_t>(static_cast<std::int32_t>(std::lround(x)),
                                                   static_cast<std::int32_t>(std::lround(y)));
    };
    const std::pair<std::int32_t, std::int32_t> points[4] = {
        corner(span.innerLeft, true), corner(span.innerRight, true), corner(span.innerRight, false),
        corner(span.innerLeft, false)};
    Cell cell;
    cell.left = cell.right = points[0].first;
    cell.top = cell.bottom = points[0].second;
    for (int k = 0; k < 4; ++k) {
      cell.cornerX[k] = points[k].first;
      cell.cornerY[k] = points[k].second;
      cell.left = std::min(cell.left, points[k].first);
      cell.right = std::max(cell.right, points[k].first);
      cell.top = std::min(cell.top, points[k].second);
      cell.bottom = std::max(cell.bottom, points[k].second);
    }
    return cell;
  }

  const BitPlane& image_;
  const std::vector<TickRun>& walls_;
  LineCourse top_, bottom_;
  std::int32_t pitch_ = 0;
  std::int32_t wallWidth_ = 1;
};

}  // namespace

LineCourse CourseOf(const LineSegment& line) {
  LineCourse course;
  course.x0 = line.leftX;
  course.y0 = line.leftY;
  if (line.rightX > line.leftX) {
    course.slope = double(line.rightY - line.leftY) / double(line.rightX - line.leftX);
  }
  course.thickness = std::max(1, line.thickness);
  return course;
}

double LineCover(const BitPlane& workImage, const LineCourse& line, std::int32_t x0,
                 std::int32_t x1) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, workImage.width - 1);
  if (x1 < x0) return 0;
  std::int32_t inked = 0;
  for (std::int32_t x = x0; x <= x1; ++x) {
    const auto transition = static_cast<std::int32_t>(std::lround(line.TransitionAt(x)));
    for (std::int32_t r = transition; r <= transition + line.thickness + 1; ++r) {
      if (TestBitOrClear(workImage, x, r)) {
        ++inked;
        break;
      }
    }
  }
  return double(inked) / double(x1 - x0 + 1);
}

std::vector<Cell> FindRowCells(const BitPlane& workImage, const BoxRow& row) {
  if (row.upTicks.size() < 2 || !row.topLine || !row.bottomLine) return {};
  return RowCells(workImage, row).Find();
}

void FindCells(const BitPlane& workImage, BoxRow* boxRowList, AllocationGuard& guard) {
  try {
    for (BoxRow* row = boxRowList; row; row = row->next) {
      std::vector<Cell> cells = FindRowCells(workImage, *row);
      if (cells.empty()) continue;
      if (!TryCopy(row->cells, cells, guard)) return;
    }
  } catch (const std::bad_alloc&) {
    // The rows measured so far keep their cells.
  }
}

}  // namespace ostrel::engine
