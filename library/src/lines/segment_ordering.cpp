// SPDX-License-Identifier: Apache-2.0
// OrderSegments: the passes of the ordering on a table instead of the list.
//
// The passes are a bubble sort under a relation that is no order, so their
// result depends on every step and is reproduced step by step. The table
// holds the ends of the records side by side, where the list would chase a
// pointer per step. It is cut into parts wherever no record before a cut can
// ever trade places with one after it (their rows lie too far apart): a
// pass over the list is then a pass over every part, and each part is
// passed over until it moves no more. Within a part, a pass only covers the
// stretch where the pass before it traded (OrderPart).
#include "lines/segment_ordering.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace ostrel::engine {
namespace {

constexpr std::int32_t kSwapRowDistance = 8;  // rows: less than this, pieces are swapped

// Whether `current` trades places with its successor `following`.
template <typename Current, typename Following>
bool TradesPlaces(const Current& current, const Following& following) {
  return current.leftX >= following.rightX - 8 &&
         std::abs(current.leftY - following.rightY) < kSwapRowDistance;
}

// One pass over the list. True when anything moved.
bool SwapPass(LineSegment*& head) {
  bool swapped = false;
  LineSegment** link = &head;  // the link that leads to the current record
  LineSegment* current = head;
  while (current && current->next) {
    LineSegment* following = current->next;
    if (TradesPlaces(*current, *following)) {
      current->next = following->next;
      following->next = current;
      *link = following;
      link = &following->next;
      swapped = true;
    } else {
      link = &current->next;
      current = following;
    }
  }
  return swapped;
}

// A record's ends in the table, with the range of the rightY rows of the
// records from it to the end of the list (filled before any trade).
struct Ends {
  std::int32_t leftX, leftY, rightX, rightY;
  std::int32_t lowestRightYFromHere, highestRightYFromHere;
  LineSegment* line;
};

// Passes over the part [first, last) until one trades nothing. A pass
// starts one place before the first trade of the pass before it and stops
// at the first pair after that pass's last trade which does not trade: from
// there on it would carry the same records past the same ones as that pass
// did, which traded nothing there.
void OrderPart(Ends* first, Ends* last) {
  Ends* start = first;
  Ends* lastTrade = last;  // the first pass goes to the end
  while (last - start >= 2) {
    Ends* firstTrade = nullptr;
    Ends* traded = nullptr;
    // The record being carried along is held aside and only put down when
    // it stops trading.
    Ends carried = *start;
    Ends* at = start;
    for (; at + 1 < last; ++at) {
      if (TradesPlaces(carried, at[1])) {
        *at = at[1];
        if (!firstTrade) firstTrade = at;
        traded = at;
        continue;
      }
      *at = carried;
      carried = at[1];
      if (at >= lastTrade) {
        ++at;  // the rest stays as it is
        break;
      }
    }
    *at = carried;
    if (!firstTrade) return;
    start = firstTrade == first ? first : firstTrade - 1;
    lastTrade = traded;
  }
}

// Fills the ranges of rightY rows from each record to the end.
void FillRightYRanges(std::vector<Ends>& table) {
  std::int32_t lowest = 0, highest = 0;
  for (std::size_t i = table.size(); i-- > 0;) {
    const std::int32_t row = table[i].rightY;
    lowest = i + 1 == table.size() ? row : std::min(lowest, row);
    highest = i + 1 == table.size() ? row : std::max(highest, row);
    table[i].lowestRightYFromHere = lowest;
    table[i].highestRightYFromHere = highest;
  }
}

// Orders the table part by part; a part ends where every leftY row of it
// lies kSwapRowDistance or more above, or below, every later rightY row.
void OrderTable(std::vector<Ends>& table) {
  FillRightYRanges(table);
  std::size_t partStart = 0;
  std::int64_t lowestLeftY = 0, highestLeftY = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::int64_t row = table[i].leftY;
    lowestLeftY = i == partStart ? row : std::min(lowestLeftY, row);
    highestLeftY = i == partStart ? row : std::max(highestLeftY, row);
    const bool last = i + 1 == table.size();
    if (!last) {
      const Ends& next = table[i + 1];
      const bool apart = highestLeftY + kSwapRowDistance <= next.lowestRightYFromHere ||
                         lowestLeftY - kSwapRowDistance >= next.highestRightYFromHere;
      if (!apart) continue;
    }
    OrderPart(table.data() + partStart, table.data() + i + 1);
    partStart = i + 1;
  }
}

}  // namespace

void OrderSegmentsPlain(LineSegment*& segmentList) {
  while (SwapPass(segmentList)) {
  }
}

void OrderSegments(LineSegment*& segmentList) {
  std::vector<Ends> table;
  try {
    std::size_t count = 0;
    for (const LineSegment* line = segmentList; line; line = line->next) ++count;
    table.reserve(count);
  } catch (const std::bad_alloc&) {
    OrderSegmentsPlain(segmentList);
    return;
  }
  for (LineSegment* line = segmentList; line; line = line->next) {
    table.push_back({line->leftX, line->leftY, line->rightX, line->rightY, 0, 0, line});
  }
  if (table.size() < 2) return;
  OrderTable(table);
  for (std::size_t i = 0; i + 1 < table.size(); ++i) table[i].line->next = table[i + 1].line;
  table.back().line->next = nullptr;
  segmentList = table.front().line;
}

}  // namespace ostrel::engine
