// SPDX-License-Identifier: Apache-2.0
#include "boxes/box_cells.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <utility>

namespace ostrel::engine {
namespace {

// Share of a stretch's columns in which both lines must have ink for the
// stretch to be a box; gaps between boxes and fields have none.
constexpr double kBoxLineCover = 0.3;
// The same beyond an outer wall, where a box is only inferred.
constexpr double kEndBoxLineCover = 0.7;
// Boxes inferred at most beyond each outer wall.
constexpr std::int32_t kMaxEndBoxes = 8;
// Columns a line's reported end may lie short of its last ink.
constexpr std::int32_t kLineEndSlack = 8;

// Rows a line's inside edge is looked for beyond where its course puts it.
constexpr std::int32_t kEdgeReach = 3;
// A stretch between walls is one box when its width is within this share of
// the box width of the row.
constexpr double kPitchTolerance = 0.25;
// ... and several boxes (walls missed inside it) within this share of a
// multiple of it.
constexpr double kMultipleTolerance = 0.15;
constexpr std::int32_t kMaxBoxesInStretch = 4;
// The box width of a row, in heights of its inside, at least and at most.
constexpr double kNarrowestBox = 0.35;
constexpr double kWidestBox = 2.0;
// Boxes on each side whose line edges count toward a box's own.
constexpr std::size_t kEdgeNeighbours = 2;
// A wall the row's list lacks is looked for a box width from each wall, this
// share of the box width either way, where both lines cover this share of the
// box between; its column must have ink in this share of the inside's rows.
constexpr double kProbeReach = 0.15;
constexpr double kProbeLineCover = 0.5;
constexpr double kProbeWallFill = 0.7;
// A second line inside a row's line (a doubled line) lies at most this many
// rows, and this share of the boxes' height, inside it; it is at most
// kMaxSecondLine rows thick and shows in this share of the boxes' columns.
constexpr std::int32_t kDoubleLineGap = 8;
constexpr double kDoubleLineShare = 0.2;
constexpr std::int32_t kMaxSecondLine = 6;
constexpr double kDoubleLineCover = 0.6;
// A line covering less than 1 / kShortLine of the columns its partner line
// covers takes that line's slope.
constexpr double kShortLine = 3;
// White columns at least between the walls on either side of a gap (two
// runs of one wall touch).
constexpr double kNarrowestGap = 1;
// Walls added so at most, per wall of the row's list.
constexpr std::size_t kMaxProbedPerWall = 2;

// A wall as its ink lies at the row's middle: first and last column.
struct Wall {
  double left = 0, right = 0;
  bool probed = false;  // found by looking in the image, not in the row's list
  double Centre() const { return (left + right) / 2; }
};

// One box before its corners are known: the columns of its inside at the
// row's middle and the outer columns of its two walls.
struct Span {
  double innerLeft = 0, innerRight = 0;
  double wallLeft = 0, wallRight = 0;  // first column of the left wall, last of the right
  bool inferred = false;
  bool probed = false;
};

// std::lround (half away from zero) without the library call, exact for
// every value a page's coordinates take: the truncated part and the
// fraction left are both exact in double.
inline std::int64_t RoundHalfAway(double value) {
  const auto whole = static_cast<std::int64_t>(value);
  const double fraction = value - static_cast<double>(whole);
  return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
}

// The median of the values, which are left reordered.
template <typename T>
T MedianInPlace(std::vector<T>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

template <typename T>
T Median(std::vector<T> values) {
  return MedianInPlace(values);
}

// A straight edge y = y0 + slope * x.
struct Edge {
  double y0 = 0, slope = 0;
  double At(double x) const { return y0 + slope * x; }
};

class RowCells {
 public:
  RowCells(const BitPlane& image, const BoxRow& row)
      : image_(image), top_(CourseOf(*row.topLine)), bottom_(CourseOf(*row.bottomLine)) {
    // The lines of a row are parallel: a line much shorter than the other
    // (its slope measured over few columns) is carried on past its ends at
    // the longer one's slope.
    const auto covered = [](const LineCourse& line) {
      double columns = 0;
      for (const LineCourse::Piece& piece : line.pieces) columns += piece.x1 - piece.x0;
      return columns;
    };
    if (kShortLine * covered(top_) < covered(bottom_)) {
      top_.slope = bottom_.slope;
      top_.onAtSlope = true;
    } else if (kShortLine * covered(bottom_) < covered(top_)) {
      bottom_.slope = top_.slope;
      bottom_.onAtSlope = true;
    }
    for (const TickRun& run : row.upTicks) walls_.push_back(MeasureWall(run));
  }

  std::vector<Cell> Find() {
    if (!MeasurePitch()) return {};
    AddMissedWalls();
    std::vector<std::size_t> chain = ChainOfWalls();
    TrimChain(chain);
    // Where most walls of the row's list are strokes between walls, the
    // row's walls cannot be told from its handwriting: no boxes rather than
    // wrong ones. (Walls looked for in the image and not kept count for
    // nothing, and so does a second run of a wall kept.)
    std::size_t listed = 0;
    std::size_t strokes = 0;
    for (std::size_t i = 0; i < walls_.size(); ++i) {
      if (walls_[i].probed) continue;
      ++listed;
      bool kept = false;
      for (const std::size_t k : chain) {
        kept = kept ||
               (walls_[i].left <= walls_[k].right + 1 && walls_[k].left <= walls_[i].right + 1);
      }
      strokes += kept ? 0 : 1;
    }
    if (2 * strokes > listed) return {};
    std::vector<Span> spans;
    AddEndBoxes(spans, walls_[chain.front()], -1);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      AddStretch(spans, walls_[chain[i]], walls_[chain[i + 1]]);
    }
    AddEndBoxes(spans, walls_[chain.back()], +1);
    if (spans.empty()) return {};
    FitEdges(spans);
    return Cells(spans);
  }

 private:
  double InsideTopByCourse(double x) const { return top_.TransitionAt(x) + top_.thickness + 1; }
  double InsideBottomByCourse(double x) const { return bottom_.TransitionAt(x); }

  // Ink along the lean of the walls in each column first..last: how many of
  // the inside's rows (at the columns' middle) hold ink there, and (into
  // `paired`, when given) there or in the column after; and how many rows
  // were looked at.
  std::vector<std::int32_t> LeaningInk(std::int32_t first, std::int32_t last, std::int32_t& rows,
                                       std::vector<std::int32_t>* paired = nullptr) const {
    const std::int32_t centre = first + (last - first) / 2;
    const auto top = static_cast<std::int32_t>(std::lround(InsideTopByCourse(centre))) + 1;
    const auto bottom = static_cast<std::int32_t>(std::lround(InsideBottomByCourse(centre))) - 1;
    rows = bottom - top + 1;
    const double middle = (top + bottom) / 2.0;
    const double lean = -top_.slope;  // columns per row along a wall
    const auto columns = static_cast<std::size_t>(last - first + 1);
    std::vector<std::int32_t> inked(columns, 0);
    if (paired) paired->assign(columns, 0);
    for (std::int32_t x = first; x <= last; ++x) {
      for (std::int32_t r = top; r <= bottom; ++r) {
        const auto column = static_cast<std::int32_t>(RoundHalfAway(x + lean * (r - middle)));
        const bool ink = TestBitOrClear(image_, column, r);
        inked[static_cast<std::size_t>(x - first)] += ink ? 1 : 0;
        if (paired) {
          const bool pair = ink || TestBitOrClear(image_, column + 1, r);
          (*paired)[static_cast<std::size_t>(x - first)] += pair ? 1 : 0;
        }
      }
    }
    return inked;
  }

  // The columns around the most inked one that hold at least half as much.
  static Wall AroundMost(const std::vector<std::int32_t>& inked, std::int32_t first) {
    const auto most = std::max_element(inked.begin(), inked.end());
    auto left = most;
    auto right = most;
    while (left != inked.begin() && *(left - 1) * 2 >= *most) --left;
    while (right + 1 != inked.end() && *(right + 1) * 2 >= *most) ++right;
    return {double(first + (left - inked.begin())), double(first + (right - inked.begin()))};
  }

  // The wall's columns at the row's middle: the columns, leaning with the
  // walls, that have ink in most rows between the lines. Strokes that touch
  // a wall fill few of those rows.
  Wall MeasureWall(const TickRun& run) const {
    const std::int32_t first = run.firstX - kEdgeReach;
    const std::int32_t last = run.lastX + kEdgeReach;
    std::int32_t rows = 0;
    const std::vector<std::int32_t> inked = LeaningInk(first, last, rows);
    const std::int32_t most = *std::max_element(inked.begin(), inked.end());
    if (rows <= 1 || most * 10 < rows * 3) return {double(run.firstX), double(run.lastX)};
    return AroundMost(inked, first);
  }

  // A wall of the row near column `expected`, found in the image: the most
  // inked column within reach, when it is inked in most of the inside's rows.
  // Of a wider run (a stroke along the wall), the row's wall width nearest
  // to where the wall is expected.
  bool ProbeWall(double expected, Wall& wall) const {
    const double reach = std::max(2.0, kProbeReach * pitch_);
    const auto first = static_cast<std::int32_t>(std::floor(expected - reach));
    const auto last = static_cast<std::int32_t>(std::ceil(expected + reach));
    if (first < 0 || last >= image_.width) return false;
    std::int32_t rows = 0;
    // A thin wall that leans a little more than the lines steps a column
    // along the way: it fills a pair of columns.
    std::vector<std::int32_t> paired;
    std::vector<std::int32_t> inked = LeaningInk(first, last, rows, &paired);
    // The walls known already are not looked at: the one sought may stand
    // just past one of them, across a narrow gap.
    for (const Wall& known : walls_) {
      const auto from = std::max(first, static_cast<std::int32_t>(std::floor(known.left)) - 2);
      const auto to = std::min(last, static_cast<std::int32_t>(std::ceil(known.right)) + 1);
      for (std::int32_t x = from; x <= to; ++x) {
        inked[static_cast<std::size_t>(x - first)] = 0;
        paired[static_cast<std::size_t>(x - first)] = 0;
      }
    }
    const std::int32_t most = *std::max_element(paired.begin(), paired.end());
    if (rows < 4 || most < kProbeWallFill * rows) return false;
    wall = AroundMost(inked, first);
    if (wall.right - wall.left + 1 > wallWidth_ + 1) {
      const double half = (wallWidth_ - 1) / 2;
      const double centre = std::clamp(expected, wall.left + half, wall.right - half);
      wall = {centre - half, centre + half, false};
    }
    return true;
  }

  bool WallNear(double centre, double tolerance) const {
    for (const Wall& wall : walls_) {
      if (std::abs(wall.Centre() - centre) <= tolerance) return true;
    }
    return false;
  }

  // Walls that the row's list lacks (the detection missed them, often the
  // last wall before a gap between fields): looked for a box width from each
  // wall, where both lines run over the box between. Walls found so are
  // looked from in turn.
  void AddMissedWalls() {
    const double tolerance = std::max(2.0, 0.1 * pitch_);
    const double half = (wallWidth_ - 1) / 2;
    const std::size_t budget = kMaxProbedPerWall * walls_.size();
    std::size_t added = 0;
    const auto add = [&](double expected) {
      Wall wall;
      if (!ProbeWall(expected, wall) || WallNear(wall.Centre(), wallWidth_)) return;
      wall.probed = true;
      walls_.push_back(wall);
      ++added;
    };
    for (std::size_t i = 0; i < walls_.size() && added < budget; ++i) {
      const Wall from = walls_[i];
      for (const int side : {-1, +1}) {
        // The other wall of a box beside this one.
        const double expected = from.Centre() + side * pitch_;
        const double boxFirst = side > 0 ? from.right + 1 : expected + half + 1;
        const double boxLast = side > 0 ? expected - half - 1 : from.left - 1;
        if (!WallNear(expected, tolerance) && Lined(boxFirst, boxLast, kProbeLineCover)) {
          add(expected);
        }
        // In a row of separate boxes, the wall across a gap without lines
        // from this one, when a box lies beyond it.
        if (gapStep_ <= 0) continue;
        const double across = from.Centre() + side * gapStep_;
        const double gapFirst = side > 0 ? from.right + 1 : across + half + 1;
        const double gapLast = side > 0 ? across - half - 1 : from.left - 1;
        const double beyondFirst = side > 0 ? across + half + 1 : across - pitch_ + half + 1;
        const double beyondLast = side > 0 ? across + pitch_ - half - 1 : across - half - 1;
        if (!WallNear(across, std::max(1.0, 0.25 * gapStep_)) &&
            !Lined(gapFirst, gapLast, kBoxLineCover) &&
            Lined(beyondFirst, beyondLast, kProbeLineCover)) {
          add(across);
        }
      }
    }
    std::sort(walls_.begin(), walls_.end(),
              [](const Wall& a, const Wall& b) { return a.Centre() < b.Centre(); });
    MeasureGaps();
  }

  bool Lined(double x0, double x1, double cover) const {
    const auto first = static_cast<std::int32_t>(std::ceil(x0));
    const auto last = static_cast<std::int32_t>(std::floor(x1));
    return last >= first && CachedCover(true, first, last) >= cover &&
           CachedCover(false, first, last) >= cover;
  }
  // The same stretches are asked about again and again (pitch, gaps, chain,
  // boxes): each line's cover of a stretch is measured once.
  double CachedCover(bool top, std::int32_t first, std::int32_t last) const {
    std::map<std::pair<std::int32_t, std::int32_t>, double>& known = top ? topCover_ : bottomCover_;
    const auto found = known.find({first, last});
    if (found != known.end()) return found->second;
    const double cover = LineCover(image_, top ? top_ : bottom_, first, last);
    known.emplace(std::make_pair(first, last), cover);
    return cover;
  }
  bool BoxBetween(const Wall& a, const Wall& b) const {
    return Lined(a.right + 1, b.left - 1, kBoxLineCover);
  }

  // The box width of the row: the distance between neighbouring walls with
  // a box between them that most other such distances agree with (strokes
  // taken for walls split boxes in unequal parts, which agree with little).
  bool MeasurePitch() {
    std::vector<double> distances;
    for (std::size_t i = 0; i + 1 < walls_.size(); ++i) {
      if (BoxBetween(walls_[i], walls_[i + 1])) {
        distances.push_back(walls_[i + 1].Centre() - walls_[i].Centre());
      }
    }
    if (distances.empty()) return false;
    // Each distance that two stretches between neighbouring walls share
    // is scored by the walls that have another wall that far to their
    // right: the walls of the row share the box width, strokes taken for
    // walls lie anywhere. (A box and the gap after it, in a row of separate
    // boxes, lie between neighbouring walls only where a wall was missed.)
    std::size_t bestVotes = 0;
    for (const double d : distances) {
      const double tolerance = std::max(2.0, 0.1 * d);
      std::size_t shared = 0;
      for (const double other : distances) shared += std::abs(other - d) <= tolerance ? 1 : 0;
      if (shared < 2 && distances.size() >= 2) continue;
      std::vector<double> agreeing;
      for (std::size_t i = 0; i < walls_.size(); ++i) {
        for (std::size_t j = i + 1; j < walls_.size(); ++j) {
          const double apart = walls_[j].Centre() - walls_[i].Centre();
          if (apart > d + tolerance) break;
          if (apart >= d - tolerance) {
            agreeing.push_back(apart);
            break;
          }
        }
      }
      // On a tie the shorter distance: every wall a box width from the next
      // is also two from the one after.
      if (agreeing.size() > bestVotes || (agreeing.size() == bestVotes && d < pitch_)) {
        bestVotes = agreeing.size();
        pitch_ = Median(agreeing);
      }
    }
    SeparateBoxWidth(distances);
    // A box width that two walls agree on, and boxes about as wide as high.
    const double middle = (walls_.front().Centre() + walls_.back().Centre()) / 2;
    const double height = InsideBottomByCourse(middle) - InsideTopByCourse(middle) + 1;
    if (bestVotes < 2 || pitch_ < kNarrowestBox * height || pitch_ > kWidestBox * height) {
      return false;
    }
    std::vector<double> widths;
    for (const Wall& wall : walls_) widths.push_back(wall.right - wall.left + 1);
    wallWidth_ = std::max(1.0, Median(widths));
    if (pitch_ <= wallWidth_ + 1) return false;
    NarrowWideWalls();
    MeasureGaps();
    return true;
  }

  // The steps across the gaps of a row of separate boxes: between
  // neighbouring walls closer than half a box width, with white columns and
  // no box between them.
  std::vector<double> GapSteps() const {
    std::vector<double> steps;
    for (std::size_t i = 0; i + 1 < walls_.size(); ++i) {
      // Two runs of one wall are no gap.
      const double white = walls_[i + 1].left - walls_[i].right - 1;
      const double step = walls_[i + 1].Centre() - walls_[i].Centre();
      if (step < pitch_ / 2 && white >= kNarrowestGap && !BoxBetween(walls_[i], walls_[i + 1])) {
        steps.push_back(step);
      }
    }
    return steps;
  }

  // In a row of separate boxes, walls on the same side of neighbouring
  // boxes agree on the box width and the gap together, and outvote the two
  // walls of each box: where boxes between neighbouring walls are a gap's
  // step narrower than that, they give the box width.
  void SeparateBoxWidth(const std::vector<double>& distances) {
    const std::vector<double> steps = GapSteps();
    if (steps.size() < 2) return;
    const double boxWidth = pitch_ - Median(steps);
    std::vector<double> narrower;
    std::size_t asVoted = 0;
    for (const double d : distances) {
      const bool nearer = std::abs(d - boxWidth) < std::abs(d - pitch_);
      if (nearer && std::abs(d - boxWidth) <= std::max(2.0, 0.1 * boxWidth)) narrower.push_back(d);
      if (!nearer && std::abs(d - pitch_) <= std::max(2.0, 0.1 * pitch_)) ++asVoted;
    }
    // Neighbouring walls with a box between are mostly a box's two walls.
    if (narrower.size() >= 2 && narrower.size() > asVoted) pitch_ = Median(narrower);
  }

  // A wall measured wider than the row's walls took in a stroke that runs
  // along it: of its two ends, the one a box width from the nearest wall of
  // the row's width on either side keeps the row's wall width.
  void NarrowWideWalls() {
    const std::vector<Wall> measured = walls_;
    for (std::size_t i = 0; i < walls_.size(); ++i) {
      const Wall& wall = measured[i];
      if (wall.right - wall.left + 1 <= wallWidth_ + 1) continue;
      std::vector<double> expected;
      const auto fromNeighbour = [&](std::size_t k, double side) {
        const Wall& other = measured[k];
        if (other.right - other.left + 1 > wallWidth_ + 1) return;
        const double distance = side * (wall.Centre() - other.Centre());
        if (std::abs(distance - pitch_) <= kPitchTolerance * pitch_) {
          expected.push_back(other.Centre() + side * pitch_);
        }
      };
      for (std::size_t k = i; k-- > 0 && wall.Centre() - measured[k].Centre() < 2 * pitch_;) {
        fromNeighbour(k, +1);
      }
      for (std::size_t k = i + 1;
           k < measured.size() && measured[k].Centre() - wall.Centre() < 2 * pitch_; ++k) {
        fromNeighbour(k, -1);
      }
      if (expected.empty()) continue;
      double centre = 0;
      for (const double e : expected) centre += e;
      centre /= double(expected.size());
      const Wall leftPart{wall.left, wall.left + wallWidth_ - 1};
      const Wall rightPart{wall.right - wallWidth_ + 1, wall.right};
      walls_[i] = std::abs(leftPart.Centre() - centre) <= std::abs(rightPart.Centre() - centre)
                      ? leftPart
                      : rightPart;
    }
  }

  // How many boxes the stretch between two walls holds: 0 when it is not
  // a box or a run of boxes of the row's width.
  // In a row of separate boxes, a stretch of several boxes also holds the
  // gaps between them (gapStep_ from wall to wall).
  std::int32_t BoxesBetween(const Wall& a, const Wall& b) const {
    const double distance = b.Centre() - a.Centre();
    if (std::abs(distance - pitch_) <= kPitchTolerance * pitch_) return 1;
    const auto boxes =
        static_cast<std::int32_t>(std::lround((distance + gapStep_) / (pitch_ + gapStep_)));
    const double span = boxes * pitch_ + (boxes - 1) * gapStep_;
    if (boxes >= 2 && boxes <= kMaxBoxesInStretch &&
        std::abs(distance - span) <= kMultipleTolerance * pitch_) {
      return boxes;
    }
    return 0;
  }

  // The step across the gaps of a row of separate boxes: the distance of the
  // walls on either side of the narrow stretches without lines, when the row
  // has at least two; 0 for boxes that share their walls.
  void MeasureGaps() {
    const std::vector<double> steps = GapSteps();
    if (steps.size() >= 2) gapStep_ = Median(steps);
  }

  // The walls that bound boxes, left to right: from each wall kept, the next
  // one is the first at the end of a gap, else the one a box width away,
  // else one a few box widths away; the walls skipped are strokes.
  std::vector<std::size_t> ChainOfWalls() const {
    std::vector<std::size_t> chain{0};
    std::size_t i = 0;
    while (i + 1 < walls_.size()) {
      std::size_t next = i + 1;
      if (BoxBetween(walls_[i], walls_[i + 1])) {
        std::size_t single = 0;
        std::size_t multiple = 0;
        double closest = 0;
        for (std::size_t j = i + 1; j < walls_.size(); ++j) {
          const double distance = walls_[j].Centre() - walls_[i].Centre();
          if (distance > (kMaxBoxesInStretch + 0.5) * pitch_) break;
          const std::int32_t boxes = BoxesBetween(walls_[i], walls_[j]);
          if (boxes == 1 && (single == 0 || std::abs(distance - pitch_) < closest)) {
            single = j;
            closest = std::abs(distance - pitch_);
          } else if (boxes > 1 && multiple == 0) {
            multiple = j;
          }
        }
        if (single != 0) {
          next = single;
        } else if (multiple != 0) {
          next = multiple;
        }
      }
      chain.push_back(next);
      i = next;
    }
    return chain;
  }

  // Walls at the ends of the chain that bound no box of the row's width
  // (a stroke beside the row's first or last wall) are left off, so that
  // end boxes are inferred from a wall of the row.
  void TrimChain(std::vector<std::size_t>& chain) const {
    const auto bounding = [&](std::size_t a, std::size_t b) {
      return BoxesBetween(walls_[chain[a]], walls_[chain[b]]) > 0 ||
             !BoxBetween(walls_[chain[a]], walls_[chain[b]]);
    };
    std::size_t first = 0;
    std::size_t last = chain.size() - 1;
    while (first < last && BoxBetween(walls_[chain[first]], walls_[chain[first + 1]]) &&
           !bounding(first, first + 1)) {
      ++first;
    }
    while (last > first && BoxBetween(walls_[chain[last - 1]], walls_[chain[last]]) &&
           !bounding(last - 1, last)) {
      --last;
    }
    chain = std::vector<std::size_t>(chain.begin() + static_cast<std::ptrdiff_t>(first),
                                     chain.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  }

  // The stretch between two walls kept: one box, several when walls were
  // missed inside it, or a gap.
  void AddStretch(std::vector<Span>& spans, const Wall& left, const Wall& right) const {
    if (!BoxBetween(left, right)) return;
    const std::int32_t boxes = BoxesBetween(left, right);
    if (boxes == 0) return;  // neither a box of the row nor a run of them
    if (boxes == 1) {
      spans.push_back({left.right + 1, right.left - 1, left.left, right.right, false,
                       left.probed || right.probed});
      return;
    }
    // Walls placed evenly between the two found ones: each box and the gap
    // after it (if any) take the same share.
    const double step = (right.Centre() - left.Centre() + gapStep_) / boxes;
    const double half = (wallWidth_ - 1) / 2;
    for (std::int32_t k = 0; k < boxes; ++k) {
      const double leftCentre = left.Centre() + k * step;
      const double rightCentre = leftCentre + step - gapStep_;
      const Wall first = k == 0 ? left : Wall{leftCentre - half, leftCentre + half, false};
      const Wall last =
          k + 1 == boxes ? right : Wall{rightCentre - half, rightCentre + half, false};
      spans.push_back({first.right + 1, last.left - 1, first.left, last.right, true, false});
    }
  }

  // Boxes beyond the outer wall on one side (-1 left, +1 right) where both
  // lines go on for a whole box width (in a row of separate boxes, past a
  // gap as wide as the row's others).
  void AddEndBoxes(std::vector<Span>& spans, const Wall& outer, int side) const {
    std::vector<Span> found;
    Wall wall = outer;
    // Where either line reaches.
    const std::pair<std::int32_t, std::int32_t> reach{
        std::min(top_.leftX, bottom_.leftX) - kLineEndSlack,
        std::max(top_.rightX, bottom_.rightX) + kLineEndSlack};
    for (std::int32_t k = 0; k < kMaxEndBoxes; ++k) {
      // In a row of separate boxes the next box begins across a gap.
      wall = {wall.left + side * gapStep_, wall.right + side * gapStep_, false};
      const Wall beyond{wall.left + side * pitch_, wall.right + side * pitch_, false};
      if (beyond.left < 0 || beyond.right >= image_.width) break;
      // The box begins where a line still runs (its far wall may lie
      // beyond the line's reported end).
      if ((side < 0 && wall.left - 1 < reach.first) ||
          (side > 0 && wall.right + 1 > reach.second)) {
        break;
      }
      const Wall& left = side < 0 ? beyond : wall;
      const Wall& right = side < 0 ? wall : beyond;
      if (!Lined(left.right + 1, right.left - 1, kEndBoxLineCover)) break;
      found.push_back({left.right + 1, right.left - 1, left.left, right.right, true, false});
      wall = beyond;
    }
    if (side < 0) std::reverse(found.begin(), found.end());
    spans.insert(spans.end(), found.begin(), found.end());
  }

  // A new field begins after a gap between two boxes. When most boxes of
  // the row share walls with the next, every gap parts fields; in a row of
  // separate boxes, only gaps clearly wider than the narrowest one do.
  static std::vector<std::int32_t> Fields(const std::vector<Span>& spans) {
    std::vector<double> gaps;
    std::size_t shared = 0;
    double narrowest = -1;
    for (std::size_t i = 1; i < spans.size(); ++i) {
      const double gap = spans[i].wallLeft - spans[i - 1].wallRight - 1;
      gaps.push_back(gap);
      if (gap < 0) ++shared;
      if (gap >= 0 && (narrowest < 0 || gap < narrowest)) narrowest = gap;
    }
    const bool sharedWalls = 2 * shared >= gaps.size();
    std::vector<std::int32_t> fields(spans.size(), 0);
    for (std::size_t i = 1; i < spans.size(); ++i) {
      const double gap = gaps[i - 1];
      const bool parts = gap >= 0 && (sharedWalls || gap > 1.5 * narrowest + 3);
      fields[i] = fields[i - 1] + (parts ? 1 : 0);
    }
    return fields;
  }

  // Where the line's inside edge lies at column x: the first white row below
  // the top line's ink, or the last white row above the bottom line's;
  // false where no line ink is near its course.
  bool EdgeAt(bool top, std::int32_t x, std::int32_t& edge) const {
    const LineCourse& line = top ? top_ : bottom_;
    const auto transition = static_cast<std::int32_t>(RoundHalfAway(line.TransitionAt(x)));
    // The ink row next to the inside, as the course has it, and the step
    // toward the inside.
    std::int32_t r = top ? transition + line.thickness : transition + 1;
    const std::int32_t inward = top ? 1 : -1;
    if (TestBitOrClear(image_, x, r)) {
      std::int32_t steps = 0;
      while (steps < kEdgeReach && TestBitOrClear(image_, x, r + inward)) {
        r += inward;
        ++steps;
      }
    } else {
      std::int32_t steps = 0;
      while (steps < kEdgeReach && !TestBitOrClear(image_, x, r - inward)) {
        r -= inward;
        ++steps;
      }
      if (steps == kEdgeReach) return false;
      r -= inward;
    }
    edge = r + inward;
    return true;
  }

  // Where, at column x, a second line lies just inside the line's edge (a
  // doubled line): the first white row inward past its ink.
  bool SecondEdgeAt(bool top, std::int32_t x, std::int32_t edge, std::int32_t reach,
                    std::int32_t& second) const {
    const std::int32_t inward = top ? 1 : -1;
    std::int32_t r = edge;
    std::int32_t white = 0;
    while (white <= reach && !TestBitOrClear(image_, x, r)) {
      r += inward;
      ++white;
    }
    if (white == 0 || white > reach) return false;
    std::int32_t ink = 0;
    while (ink <= kMaxSecondLine && TestBitOrClear(image_, x, r)) {
      r += inward;
      ++ink;
    }
    if (ink > kMaxSecondLine) return false;
    second = r;
    return true;
  }

  // A row bounded by a doubled line has its boxes inside the inner one:
  // when most columns of the boxes show a second line a few rows inside the
  // edge found, at about the same distance, the edges move past it (by the
  // usual distance where a stroke hides it). The boxes' height bounds the
  // distance looked at.
  bool PastDoubledLine(bool top, const std::vector<Span>& spans,
                       std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>>& samples) {
    const double middle = (spans.front().innerLeft + spans.back().innerRight) / 2;
    const double height = InsideBottomByCourse(middle) - InsideTopByCourse(middle) + 1;
    const auto reach =
        std::min(kDoubleLineGap, static_cast<std::int32_t>(height * kDoubleLineShare));
    if (reach < 1) return false;
    std::size_t columns = 0;
    std::vector<std::int32_t> distances;
    std::vector<std::vector<std::int32_t>> seconds(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      for (const auto& [x, edge] : samples[i]) {
        ++columns;
        std::int32_t second = 0;
        const bool found = SecondEdgeAt(top, x, edge, reach, second);
        seconds[i].push_back(found ? second : edge);
        if (found) distances.push_back(second - edge);
      }
    }
    if (distances.empty() || distances.size() < kDoubleLineCover * double(columns)) return false;
    const std::int32_t usual = Median(distances);
    std::size_t agreeing = 0;
    for (const std::int32_t d : distances) agreeing += std::abs(d - usual) <= 1 ? 1 : 0;
    if (agreeing < kDoubleLineCover * double(columns)) return false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      for (std::size_t k = 0; k < samples[i].size(); ++k) {
        const std::int32_t d = seconds[i][k] - samples[i][k].second;
        samples[i][k].second += std::abs(d - usual) <= 1 ? d : usual;
      }
    }
    return true;
  }

  // The top and bottom inside edges of the row: their slope from the whole
  // row, their place from the columns of each box and its neighbours
  // (medians, so that strokes crossing a line move them little).
  void FitEdges(const std::vector<Span>& spans) {
    for (const bool top : {true, false}) {
      std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> samples(spans.size());
      std::vector<std::pair<std::int32_t, std::int32_t>> all;
      for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto first = static_cast<std::int32_t>(std::ceil(spans[i].innerLeft)) + 1;
        const auto last = static_cast<std::int32_t>(std::floor(spans[i].innerRight)) - 1;
        for (std::int32_t x = first; x <= last; ++x) {
          std::int32_t edge = 0;
          if (EdgeAt(top, x, edge)) samples[i].push_back({x, edge});
        }
        all.insert(all.end(), samples[i].begin(), samples[i].end());
      }
      if (PastDoubledLine(top, spans, samples)) {
        all.clear();
        for (const auto& box : samples) all.insert(all.end(), box.begin(), box.end());
      }
      const LineCourse& line = top ? top_ : bottom_;
      double slope = line.slope;
      if (all.size() >= 8) {
        const std::size_t half = all.size() / 2;
        std::vector<double> xs0, ys0, xs1, ys1;
        for (std::size_t k = 0; k < all.size(); ++k) {
          (k < half ? xs0 : xs1).push_back(all[k].first);
          (k < half ? ys0 : ys1).push_back(all[k].second);
        }
        const double dx = Median(std::move(xs1)) - Median(std::move(xs0));
        if (dx > 0) slope = (Median(std::move(ys1)) - Median(std::move(ys0))) / dx;
      }
      std::vector<Edge>& edges = top ? topEdges_ : bottomEdges_;
      edges.assign(spans.size(), {});
      // Each sample's offset from the edge through row 0, once per box.
      std::vector<std::vector<double>> boxOffsets(spans.size());
      for (std::size_t k = 0; k < spans.size(); ++k) {
        for (const auto& [x, y] : samples[k]) boxOffsets[k].push_back(y - slope * x);
      }
      std::vector<double> offsets;
      for (std::size_t i = 0; i < spans.size(); ++i) {
        Edge edge{0, slope};
        // The box and its neighbours: a stroke across the line in one box
        // moves the median little.
        offsets.clear();
        const std::size_t first = i < kEdgeNeighbours ? 0 : i - kEdgeNeighbours;
        const std::size_t last = std::min(spans.size() - 1, i + kEdgeNeighbours);
        for (std::size_t k = first; k <= last; ++k) {
          offsets.insert(offsets.end(), boxOffsets[k].begin(), boxOffsets[k].end());
        }
        if (offsets.size() >= 3) {
          edge.y0 = MedianInPlace(offsets);
        } else {
          const double x = (spans[i].innerLeft + spans[i].innerRight) / 2;
          edge.y0 = (top ? InsideTopByCourse(x) : InsideBottomByCourse(x)) - slope * x;
        }
        edges[i] = edge;
      }
    }
  }

  std::vector<Cell> Cells(const std::vector<Span>& spans) const {
    const std::vector<std::int32_t> fields = Fields(spans);
    std::vector<Cell> cells;
    cells.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      Cell cell = Corners(spans[i], topEdges_[i], bottomEdges_[i]);
      cell.index = static_cast<std::int32_t>(i);
      cell.field = fields[i];
      cell.inferred = spans[i].inferred;
      cell.probed = spans[i].probed;
      cells.push_back(cell);
    }
    return cells;
  }

  // The walls stand at right angles to the lines: through the inside's
  // columns at the box's middle, leaning by the lines' slope.
  static Cell Corners(const Span& span, const Edge& top, const Edge& bottom) {
    const double slope = (top.slope + bottom.slope) / 2;
    const double middleX = (span.innerLeft + span.innerRight) / 2;
    const double middleY = (top.At(middleX) + bottom.At(middleX)) / 2;
    const auto corner = [&](double columnAtMiddle, const Edge& edge) {
      double x = columnAtMiddle;
      double y = middleY;
      for (int pass = 0; pass < 2; ++pass) {  // where the wall meets the edge
        y = edge.At(x);
        x = columnAtMiddle - slope * (y - middleY);
      }
      return std::pair<std::int32_t, std::int32_t>(static_cast<std::int32_t>(std::lround(x)),
                                                   static_cast<std::int32_t>(std::lround(y)));
    };
    const std::pair<std::int32_t, std::int32_t> points[4] = {
        corner(span.innerLeft, top), corner(span.innerRight, top), corner(span.innerRight, bottom),
        corner(span.innerLeft, bottom)};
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
  LineCourse top_, bottom_;
  std::vector<Wall> walls_;
  double pitch_ = 0;
  double wallWidth_ = 1;
  double gapStep_ = 0;
  std::vector<Edge> topEdges_, bottomEdges_;
  mutable std::map<std::pair<std::int32_t, std::int32_t>, double> topCover_, bottomCover_;
};

}  // namespace

namespace {

// Rows a line's ink may lie off its course (a line joined from pieces
// carries a piece's place on at the whole line's slope).
constexpr std::int32_t kCourseSlack = 2;
// Pieces shorter than this follow the slope of the whole line beyond their ends.
constexpr double kSteadyPiece = 64;

void AddPieces(const LineSegment& line, std::vector<LineCourse::Piece>& pieces) {
  if (!line.members) {
    pieces.push_back(
        {double(line.leftX), double(line.leftY), double(line.rightX), double(line.rightY)});
    return;
  }
  for (const LineSegment* member = line.members; member; member = member->next) {
    AddPieces(*member, pieces);
  }
}

}  // namespace

double LineCourse::TransitionAt(double x) const {
  // The nearest piece to x, the first in order of those equally near. Of the
  // pieces that start at or before x, the first to reach x lies over it;
  // else the first to reach furthest is nearest. Of those that start after
  // x, the first is nearest; it wins only when strictly nearer.
  const Piece* nearest = nullptr;
  double distance = 0;
  const auto after = std::upper_bound(pieces.begin(), pieces.end(), x,
                                      [](double value, const Piece& p) { return value < p.x0; });
  const auto firstAfter = static_cast<std::size_t>(after - pieces.begin());
  if (firstAfter > 0) {
    const auto end = reach.begin() + static_cast<std::ptrdiff_t>(firstAfter);
    const auto reaching = std::lower_bound(reach.begin(), end, std::min(x, *(end - 1)));
    nearest = &pieces[static_cast<std::size_t>(reaching - reach.begin())];
    distance = x > nearest->x1 ? x - nearest->x1 : 0;
  }
  if (after != pieces.end() && (!nearest || after->x0 - x < distance)) {
    nearest = &*after;
    distance = after->x0 - x;
  }
  if (!nearest) return 0;
  const Piece& p = *nearest;
  const double span = p.x1 - p.x0;
  if (span > 0 && (distance == 0 || (span >= kSteadyPiece && !onAtSlope))) {
    return p.y0 + (p.y1 - p.y0) * (x - p.x0) / span;
  }
  // Beyond a short piece: from its nearer end at the line's slope.
  return x < p.x0 ? p.y0 + slope * (x - p.x0) : p.y1 + slope * (x - p.x1);
}

LineCourse CourseOf(const LineSegment& line) {
  LineCourse course;
  AddPieces(line, course.pieces);
  std::sort(course.pieces.begin(), course.pieces.end(),
            [](const LineCourse::Piece& a, const LineCourse::Piece& b) { return a.x0 < b.x0; });
  for (const LineCourse::Piece& piece : course.pieces) {
    course.reach.push_back(course.reach.empty() ? piece.x1
                                                : std::max(course.reach.back(), piece.x1));
  }
  // The slope: of the pieces long enough to hold one, weighted by length.
  double weighted = 0;
  double length = 0;
  for (const LineCourse::Piece& piece : course.pieces) {
    const double span = piece.x1 - piece.x0;
    if (span < kSteadyPiece) continue;
    weighted += (piece.y1 - piece.y0);
    length += span;
  }
  if (length > 0) {
    course.slope = weighted / length;
  } else if (line.rightX > line.leftX) {
    course.slope = double(line.rightY - line.leftY) / double(line.rightX - line.leftX);
  }
  course.thickness = std::max(1, line.thickness);
  course.leftX = line.leftX;
  course.rightX = line.rightX;
  return course;
}

double LineCover(const BitPlane& workImage, const LineCourse& line, std::int32_t x0,
                 std::int32_t x1) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, workImage.width - 1);
  if (x1 < x0) return 0;
  std::int32_t inked = 0;
  for (std::int32_t x = x0; x <= x1; ++x) {
    const auto transition = static_cast<std::int32_t>(RoundHalfAway(line.TransitionAt(x)));
    for (std::int32_t r = transition - kCourseSlack;
         r <= transition + line.thickness + 1 + kCourseSlack; ++r) {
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

namespace {

// How far a cell rests on the walls of its own row: placed from the pitch,
// bounded by a wall found in the image, or between two walls of the list.
int Evidence(const Cell& cell) {
  if (cell.inferred) return 0;
  return cell.probed ? 1 : 2;
}

std::int64_t Area(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  if (right < left || bottom < top) return 0;
  return std::int64_t{right - left + 1} * (bottom - top + 1);
}

// Whether the two cells' rectangles share at least a quarter of the smaller.
bool Overlap(const Cell& a, const Cell& b) {
  const std::int64_t shared = Area(std::max(a.left, b.left), std::max(a.top, b.top),
                                   std::min(a.right, b.right), std::min(a.bottom, b.bottom));
  const std::int64_t smaller =
      std::min(Area(a.left, a.top, a.right, a.bottom), Area(b.left, b.top, b.right, b.bottom));
  return shared > 0 && 4 * shared >= smaller;
}

// Of two rows with boxes on the same place, the one whose boxes there rest
// on more evidence; on a tie the one whose boxes there are smaller (a row
// paired across the middle line of two stacked rows has boxes of both),
// then the first of the list.
bool Outranks(const std::vector<Cell>& mine, bool mineFirst, const std::vector<Cell>& theirs) {
  int mineEvidence = 0;
  int theirEvidence = 0;
  std::int64_t mineArea = 0;
  std::int64_t theirArea = 0;
  for (const Cell& a : mine) {
    for (const Cell& b : theirs) {
      if (!Overlap(a, b)) continue;
      mineEvidence += Evidence(a);
      theirEvidence += Evidence(b);
      mineArea += Area(a.left, a.top, a.right, a.bottom);
      theirArea += Area(b.left, b.top, b.right, b.bottom);
    }
  }
  if (mineEvidence != theirEvidence) return mineEvidence > theirEvidence;
  // Boxes of two stacked rows together are about twice as large.
  if (10 * theirArea >= 17 * mineArea) return true;
  if (10 * mineArea >= 17 * theirArea) return false;
  return mineFirst;
}

// Boxes at a row's ends that lie on boxes of another row that outranks it
// are that row's: a row the detection split in two, whose lines go on as
// the other part's, and a row paired twice (on both lines of a doubled
// line) report each box once. Decided on the boxes as found, so that the
// order of the rows does not matter beyond the tie.
void DropSharedEnds(BoxRow* boxRowList) {
  std::vector<BoxRow*> rows;
  for (BoxRow* row = boxRowList; row; row = row->next) rows.push_back(row);
  std::vector<std::vector<Cell>> found;
  for (const BoxRow* row : rows) found.push_back(row->cells);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<const std::vector<Cell>*> outranking;
    for (std::size_t o = 0; o < rows.size(); ++o) {
      if (o != r && !found[o].empty() && Outranks(found[o], o < r, found[r])) {
        outranking.push_back(&found[o]);
      }
    }
    const auto taken = [&](const Cell& cell) {
      for (const std::vector<Cell>* other : outranking) {
        for (const Cell& theirs : *other) {
          if (Overlap(cell, theirs)) return true;
        }
      }
      return false;
    };
    // Only boxes at the ends: a box inside the row has boxes of its own on
    // both sides.
    std::vector<Cell>& cells = rows[r]->cells;
    std::size_t first = 0;
    std::size_t last = cells.size();
    while (first < last && taken(cells[first])) ++first;
    while (last > first && taken(cells[last - 1])) --last;
    if (first == 0 && last == cells.size()) continue;
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(last), cells.end());
    cells.erase(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(first));
    const std::int32_t firstField = cells.empty() ? 0 : cells.front().field;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      cells[i].index = static_cast<std::int32_t>(i);
      cells[i].field -= firstField;
    }
  }
}

}  // namespace

void FindCells(const BitPlane& workImage, BoxRow* boxRowList, AllocationGuard& guard) {
  try {
    for (BoxRow* row = boxRowList; row; row = row->next) {
      std::vector<Cell> cells = FindRowCells(workImage, *row);
      if (cells.empty()) continue;
      if (!TryCopy(row->cells, cells, guard)) break;
    }
    DropSharedEnds(boxRowList);
  } catch (const std::bad_alloc&) {
    // The rows measured so far keep their cells (all of them, when the
    // boxes two rows share could not be sorted out).
  }
}

}  // namespace ostrel::engine
