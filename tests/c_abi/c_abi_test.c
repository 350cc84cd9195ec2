/* SPDX-License-Identifier: Apache-2.0 */
/* The exported header compiles as C, and a C program can run a removal
 * through the shared library and the memory layer alone. */
#include <stdio.h>
#include <string.h>

#include "ostrel/ostrel.h"

/* Stops the test on the first failed check: it prints the file, line and failed condition, and
   returns 1 from the enclosing function, which is only ever main. The do-while wrapper lets
   CHECK(...); stand as one statement. */
#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                                  \
    }                                                            \
  } while (0)

/* Writes v as four bytes, lowest first, so put32(p, 40) stores 40, 0, 0, 0. */
static void put32(unsigned char *p, unsigned long v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
  p[2] = (unsigned char)(v >> 16);
  p[3] = (unsigned char)(v >> 24);
}

int main(void) {
  /* One bit per pixel gives S = 64 / 8 = 8 bytes a row. The 48 bytes ahead of the rows are the
     40-byte header plus two 4-byte palette entries. */
  enum { W = 64, H = 16, S = 8 };
  size_t live = gmem_live_blocks();
  GMEM_HANDLE dib = gmem_alloc(48 + H * S);
  unsigned char *p = (unsigned char *)gmem_lock(dib);
  CHECK(p != NULL);
  put32(p, 40);
  put32(p + 4, W);
  put32(p + 8, H);
  p[12] = 1;
  p[14] = 1;
  put32(p + 32, 2);
  /* Palette entry 0 (bytes 40..43) is white. Entry 1 (bytes 44..47) stays zero, which is black;
     the check at r[44] relies on this. */
  p[40] = p[41] = p[42] = 255; /* white, black */
  /* Four set bits in byte 2 of row 3 are too small to count as a box, so the output must still
     hold them unchanged. */
  p[48 + 3 * S + 2] = 0x3C;    /* a little ink */
  gmem_unlock(dib);

  OSR_Session *session = OSR_Init();
  CHECK(session != NULL);
  CHECK(OSR_Run(NULL, dib, NULL) == OSR_NO_SESSION);
  CHECK(OSR_Run(session, dib, (void *)&live) == OSR_OK);
  GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
  CHECK(result != NULL);
  CHECK(gmem_size(result) == 48 + H * S);
  {
    const unsigned char *r = (const unsigned char *)gmem_lock(result);
    CHECK(r[48 + 3 * S + 2] == 0x3C);
    CHECK(r[32] == 2 && r[40] == 255 && r[44] == 0);
    gmem_unlock(result);
  }
  OSR_Done(session);
  /* The first destroy returns NULL; a second call on the same handle returns the handle itself. */
  CHECK(OSR_DestroyRemoveBoxesImage(result) == NULL);
  CHECK(OSR_DestroyRemoveBoxesImage(result) == result);
  CHECK(gmem_free(dib) == NULL);
  /* The count must match the one taken before the run, so every block made by the session and its
     result has been freed. */
  CHECK(gmem_live_blocks() == live);
  puts("c_abi: ok");
  return 0;
}
