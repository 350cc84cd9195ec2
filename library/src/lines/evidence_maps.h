/* SPDX-License-Identifier: Apache-2.0 */
// Internals of the evidence maps: their geometry, the border clearing, and
// the plain filling of a ReducedMap.
#pragma once

#include <cstdint>

#include "engine/allocation_guard.h"
#include "engine/bit_plane.h"
#include "lines/lines.h"

namespace ostrel::engine {

// A zero-filled map for `workImage`: one column per WorkImage byte, its rows,
// and a stride of (WorkImage stride / 8 + 1) bytes, so every map row has room
// for one column beyond the last. False when it cannot be allocated.
bool AllocateReducedMapPlane(const BitPlane& workImage, BitPlane& map, AllocationGuard& guard);

// Sets the bits of a zero-filled ReducedMap one WorkImage byte at a time.
void FillReducedMapPlain(const BitPlane& workImage, std::int32_t threshold, BitPlane& reducedMap);

// Clears map rows 0 to 2 and the last three rows (all of a map of six rows or
// fewer), then map column 0 of every row.
void ClearReducedMapBorder(BitPlane& reducedMap);

}  // namespace ostrel::engine
