/* SPDX-License-Identifier: Apache-2.0 */
// Cells: where every box of a paired row is. The walls a row was paired by
// bound its boxes; the stretches between walls that the two lines cross are
// boxes, the others are gaps between separated boxes or between fields. A
// stretch as wide as several boxes (a wall missed inside the row) and the
// lines going on beyond the outer walls (walls missed at the ends) give boxes
// placed from the row's pitch, marked as inferred.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/allocation_guard.h"
#include "engine/bit_plane.h"
#include "engine/records.h"

namespace ostrel::engine {

// The course of one line of a row: the row just above its ink (toward row 0)
// at column x, from the piece of the line over x (a line joined from pieces
// has one per piece), else from the nearest piece, carried on at the line's
// slope; its ink takes `thickness` rows below.
struct LineCourse {
  struct Piece {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  std::vector<Piece> pieces;  // by their first column, left to right
  std::vector<double> reach;  // reach[i]: the furthest last column of pieces 0..i
  double slope = 0;           // of the whole line, rows per column
  // Beyond its pieces the course goes on at `slope` from every piece, not
  // only from short ones (a short line taking its partner's slope).
  bool onAtSlope = false;
  std::int32_t thickness = 1;
  std::int32_t leftX = 0, rightX = 0;  // the line's ends

  double TransitionAt(double x) const;
};

LineCourse CourseOf(const LineSegment& line);

// Share, 0 to 1, of the columns x0..x1 in which the line has ink within
// three rows of where its course puts it (a course carried on past a piece
// of the line drifts a little from the next piece).
double LineCover(const BitPlane& workImage, const LineCourse& line, std::int32_t x0,
                 std::int32_t x1);

// The boxes of one paired row, from its walls and the ink of its lines in
// the image before erasure. Empty for a row with fewer than two walls.
std::vector<Cell> FindRowCells(const BitPlane& workImage, const BoxRow& row);

// Fills the cells of every row of the list. Only reads the image; a row
// whose table the guard refuses keeps no cells.
void FindCells(const BitPlane& workImage, BoxRow* boxRowList, AllocationGuard& guard);

}  // namespace ostrel::engine
