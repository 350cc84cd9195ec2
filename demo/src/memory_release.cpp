// SPDX-License-Identifier: Apache-2.0
#include "memory_release.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace demo {

namespace {

constexpr int kLargeBlockBytes = 1 << 20;

}  // namespace

void MapLargeBlocksOnTheirOwn() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace demo
