/* SPDX-License-Identifier: Apache-2.0 */
// Giving memory back to the system. A page of a large scan takes tens of
// megabytes; the C library keeps freed blocks of that size for reuse unless
// told otherwise, so that a closed result would still count against the
// program.
#pragma once

namespace demo {

// From now on, blocks of a megabyte or more are mapped on their own and go
// back to the system as soon as they are freed (the C library would
// otherwise raise that threshold after the first such block is freed and
// keep the later ones in its heap).
void MapLargeBlocksOnTheirOwn();

// Hands the free parts of the heap back to the system; after a command or a
// closed document has freed large blocks.
void ReturnFreedMemory();

}  // namespace demo
