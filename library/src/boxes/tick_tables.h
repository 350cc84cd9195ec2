/* SPDX-License-Identifier: Apache-2.0 */
// Tick tables: the owned arrays of TickRuns that BoxRows carry.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/allocation_guard.h"
#include "engine/records.h"

namespace ostrel::engine {

// Makes `out` a new table holding the first `count` runs of `source`. A count
// of 0 needs no table: `out` is emptied and nothing is allocated. False, with
// `out` unchanged, when the table cannot be had.
bool CopyTickRuns(const TickRun* source, std::int32_t count, std::vector<TickRun>& out,
                  AllocationGuard& guard);

// Copies every field of `from` into `to` except the two tick tables, which
// stay as they were.
void CopyRowFieldsWithoutTables(const BoxRow& from, BoxRow& to);

}  // namespace ostrel::engine
