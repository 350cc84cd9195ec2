/* SPDX-License-Identifier: Apache-2.0 */
// RecordStore: where one run's LineSegments and BoxRows come from and go back
// to. Records are handed out zero-filled; a freed record is reset and kept for
// reuse, and the store releases every record when the run ends. Every new
// record is asked of the run's AllocationGuard, as are the tables that the
// stages make beside their records (`allocation`).
#pragma once

#include <memory>
#include <vector>

#include "engine/allocation_guard.h"
#include "engine/records.h"

namespace ostrel::engine {

class RecordStore {
 public:
  explicit RecordStore(AllocationGuard& guard) : allocation(guard) {}
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // A new zero-filled record, or null when memory cannot be had.
  LineSegment* NewSegment();
  BoxRow* NewBoxRow();
  // Takes back a record that has been unlinked from every list; its tick
  // tables are released at once.
  void FreeSegment(LineSegment* segment);
  void FreeBoxRow(BoxRow* row);

  // Frees every segment of the list with its members and empties the list.
  void FreeSegmentList(LineSegment*& list);
  // Frees every row of the list with its tick tables and empties the list.
  void FreeBoxRowList(BoxRow*& list);
  // Unlinks and frees the rows of the list for which `drop(row)` holds; the
  // others keep their order.
  template <typename Drop>
  void FreeBoxRowsWhere(BoxRow*& list, Drop drop) {
    BoxRow* kept = nullptr;
    for (BoxRow* row = list; row;) {
      BoxRow* next = row->next;
      if (drop(static_cast<const BoxRow&>(*row))) {
        (kept ? kept->next : list) = next;
        FreeBoxRow(row);
      } else {
        kept = row;
      }
      row = next;
    }
  }

  AllocationGuard& allocation;

 private:
  std::vector<std::unique_ptr<LineSegment>> segmentStore_;
  std::vector<std::unique_ptr<BoxRow>> boxRowStore_;
  std::vector<LineSegment*> freeSegments_;
  std::vector<BoxRow*> freeBoxRows_;
};

}  // namespace ostrel::engine
