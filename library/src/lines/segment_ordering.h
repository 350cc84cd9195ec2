/* SPDX-License-Identifier: Apache-2.0 */
// The ordering of the SegmentList before grouping: a record whose successor
// lies wholly to its left on a nearby row trades places with it, pass after
// pass until a pass moves nothing.
#pragma once

#include "engine/records.h"

namespace ostrel::engine {

// Orders the list: the same trades as OrderSegmentsPlain, taken on a table
// of the records' ends. Falls back on the plain passes when the table
// cannot be had.
void OrderSegments(LineSegment*& segmentList);

// The passes over the list itself: the reference for OrderSegments.
void OrderSegmentsPlain(LineSegment*& segmentList);

}  // namespace ostrel::engine
