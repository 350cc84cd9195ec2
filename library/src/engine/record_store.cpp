// SPDX-License-Identifier: Apache-2.0
#include "engine/record_store.h"

#include <new>

namespace ostrel::engine {
namespace {

// Takes a record from the free list, or makes a new one kept by `store`.
template <typename Record>
Record* TakeRecord(std::vector<std::unique_ptr<Record>>& store, std::vector<Record*>& freeList,
                   AllocationGuard& guard) {
  if (!guard.Allow()) return nullptr;
  if (!freeList.empty()) {
    Record* record = freeList.back();
    freeList.pop_back();
    *record = Record{};
    return record;
  }
  try {
    // Grows geometrically: an exact reserve would copy the whole store for
    // every new record.
    if (store.size() == store.capacity()) store.reserve(2 * store.size() + 16);
    freeList.reserve(store.capacity());  // so that freeing never allocates
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::unique_ptr<Record> record(new (std::nothrow) Record{});
  if (!record) return nullptr;
  store.push_back(std::move(record));
  return store.back().get();
}

}  // namespace

LineSegment* RecordStore::NewSegment() {
  return TakeRecord(segmentStore_, freeSegments_, allocation);
}

BoxRow* RecordStore::NewBoxRow() {
  return TakeRecord(boxRowStore_, freeBoxRows_, allocation);
}

void RecordStore::FreeSegment(LineSegment* segment) {
  if (!segment) return;
  *segment = LineSegment{};
  freeSegments_.push_back(segment);
}

void RecordStore::FreeBoxRow(BoxRow* row) {
  if (!row) return;
  *row = BoxRow{};
  freeBoxRows_.push_back(row);
}

void RecordStore::FreeSegmentList(LineSegment*& list) {
  LineSegment* segment = list;
  while (segment) {
    LineSegment* next = segment->next;
    LineSegment* member = segment->members;
    while (member) {
      LineSegment* nextMember = member->next;
      FreeSegment(member);
      member = nextMember;
    }
    FreeSegment(segment);
    segment = next;
  }
  list = nullptr;
}

void RecordStore::FreeBoxRowList(BoxRow*& list) {
  BoxRow* row = list;
  while (row) {
    BoxRow* next = row->next;
    FreeBoxRow(row);
    row = next;
  }
  list = nullptr;
}

}  // namespace ostrel::engine
