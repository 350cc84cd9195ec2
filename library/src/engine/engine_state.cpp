#include "engine/engine_state.h"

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

EngineState::EngineState(const EngineParams& startParams, AllocationGuard guard)
    : params(startParams), allocation(guard) {}

EngineState::~EngineState() = default;

LineSegment* EngineState::NewSegment() {
  return TakeRecord(segmentStore_, freeSegments_, allocation);
}

BoxRow* EngineState::NewBoxRow() {
  return TakeRecord(boxRowStore_, freeBoxRows_, allocation);
}

void EngineState::FreeSegment(LineSegment* segment) {
  if (!segment) return;
  *segment = LineSegment{};
  freeSegments_.push_back(segment);
}

void EngineState::FreeBoxRow(BoxRow* row) {
  if (!row) return;
  *row = BoxRow{};
  freeBoxRows_.push_back(row);
}

void EngineState::ClearSegmentList() {
  LineSegment* segment = segmentList;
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
  segmentList = nullptr;
}

}  // namespace ostrel::engine
