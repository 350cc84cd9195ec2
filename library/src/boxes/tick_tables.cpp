// SPDX-License-Identifier: Apache-2.0
#include "boxes/tick_tables.h"

#include <algorithm>

namespace ostrel::engine {

// Copies tick runs into a new table made through the allocation guard and swaps it in only once it
// is filled; a BoxRow's other fields are copied separately while its two tables stay untouched.
bool CopyTickRuns(const TickRun* source, std::int32_t count, std::vector<TickRun>& out,
                  AllocationGuard& guard) {
  // Zero or negative counts clear `out` without asking the guard, so no allocation request is
  // counted.
  if (count <= 0) {
    out.clear();
    return true;
  }
  std::vector<TickRun> table;
  if (!TryAllocateZeroed(table, static_cast<std::size_t>(count), guard)) return false;
  std::copy(source, source + count, table.begin());
  out.swap(table);
  return true;
}

void CopyRowFieldsWithoutTables(const BoxRow& from, BoxRow& to) {
  to.leftX = from.leftX;
  to.topY = from.topY;
  to.rightX = from.rightX;
  to.rightY = from.rightY;
  to.height = from.height;
  to.angle = from.angle;
  to.scanX = from.scanX;
  to.scanY = from.scanY;
  to.bottomLine = from.bottomLine;
  to.topLine = from.topLine;
  // The link is copied too, so `to` points at the same next row as `from`.
  to.next = from.next;
}

}  // namespace ostrel::engine
