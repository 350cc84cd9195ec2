/* SPDX-License-Identifier: Apache-2.0 */
/* Removes the rows of character boxes from a 1-bit PBM (P4) image using only
 * the five exports and the memory layer.
 *
 *   remove_boxes_pbm INPUT.pbm OUTPUT.pbm
 *
 * The packed DIB is built as image tools build it: rows bottom-up with a
 * positive biHeight, palette white then black (PBM stores ink as 1). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ostrel/ostrel.h"

/* Reads one decimal header field, skipping whitespace and # comments before it; returns 0 when no
   digit follows or when the value passes the cap checked before each multiplication, so a huge
   size is refused before any allocation. */
static int read_number(FILE *f, long *out) {
  int c = fgetc(f);
  for (;;) {
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = fgetc(f);
    if (c != '#') break;
    while (c != '\n' && c != EOF) c = fgetc(f);
  }
  if (c < '0' || c > '9') return 0;
  long v = 0;
  while (c >= '0' && c <= '9') {
    if (v > 1000000) return 0;
    v = v * 10 + (c - '0');
    c = fgetc(f);
  }
  *out = v; /* one whitespace byte after the number has been consumed */
  return 1;
}

/* Little-endian, the byte order in which the DIB header fields are stored. */
static void put32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

static uint32_t get32(const unsigned char *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s INPUT.pbm OUTPUT.pbm\n", argv[0]);
    return 2;
  }
  FILE *in = fopen(argv[1], "rb");
  if (!in) {
    fprintf(stderr, "%s: cannot open: ", argv[1]);
    perror(NULL);
    return 1;
  }
  long width = 0, height = 0;
  char magic[2] = {0, 0};
  if (fread(magic, 1, 2, in) != 2 || magic[0] != 'P' || magic[1] != '4' ||
      !read_number(in, &width) || !read_number(in, &height) || width <= 0 || height <= 0) {
    fprintf(stderr, "%s: not a binary PBM (P4) image of a sensible size\n", argv[1]);
    fclose(in);
    return 1;
  }
  /* PBM rows are padded to whole bytes and DIB rows to whole 32-bit words; a width of 100 gives 13
     and 16 bytes. */
  size_t pbm_row = (size_t)(width + 7) / 8;
  size_t stride = 4 * (size_t)((width + 31) / 32);
  /* 48 bytes: the 40-byte header and two 4-byte palette entries, followed by the rows. */
  GMEM_HANDLE dib = gmem_alloc(48 + stride * (size_t)height);
  unsigned char *p = dib ? (unsigned char *)gmem_lock(dib) : NULL;
  if (!p) {
    fprintf(stderr, "%s: image too large for memory\n", argv[1]);
    fclose(in);
    return 1;
  }
  put32(p, 40);
  put32(p + 4, (uint32_t)width);
  put32(p + 8, (uint32_t)height);
  /* Offsets 12 and 14 hold the plane count and the bits per pixel. */
  p[12] = 1;
  p[14] = 1;
  put32(p + 20, (uint32_t)(stride * (size_t)height));
  /* Offsets 32 and 36 hold the colours used and the colours important, both the two palette
     entries. */
  put32(p + 32, 2);
  put32(p + 36, 2);
  p[40] = p[41] = p[42] = 255; /* entry 0 white, entry 1 black */
  for (long y = 0; y < height; ++y) {
    /* PBM's first row goes to the last memory row, as a positive height in the header requires. */
    unsigned char *row = p + 48 + stride * (size_t)(height - 1 - y); /* bottom-up */
    if (fread(row, 1, pbm_row, in) != pbm_row) {
      fprintf(stderr, "%s: truncated: row %ld of %ld is missing\n", argv[1], y, height);
      gmem_unlock(dib);
      gmem_free(dib);
      fclose(in);
      return 1;
    }
  }
  fclose(in);
  /* Unlocked before the library is handed the block. */
  gmem_unlock(dib);

  OSR_Session *session = OSR_Init();
  /* Without a session the run is skipped and reported as OSR_NO_MEMORY. */
  int32_t code = session ? OSR_Run(session, dib, NULL) : OSR_NO_MEMORY;
  GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
  gmem_free(dib);
  if (code != OSR_OK || !result) {
    fprintf(stderr, "%s: removal failed with code %d\n", argv[1], (int)code);
    OSR_Done(session);
    return 1;
  }

  int status = 0;
  const unsigned char *r = (const unsigned char *)gmem_lock(result);
  FILE *out = fopen(argv[2], "wb");
  if (!out) {
    fprintf(stderr, "%s: cannot write: ", argv[2]);
    perror(NULL);
    status = 1;
  } else {
    uint32_t h = get32(r + 8);
    fprintf(out, "P4\n%ld %ld\n", width, height);
    for (long y = 0; y < height; ++y) {
      /* The result's own header decides the row order: a positive height means bottom-up rows,
         anything else is read top-down. */
      long memory_row = ((int32_t)h > 0) ? height - 1 - y : y;
      const unsigned char *row = r + 48 + stride * (size_t)memory_row;
      unsigned char last = row[pbm_row - 1];
      /* Padding bits past the width are cleared; with width 100, 100 % 8 = 4 and the mask 0xF0
         keeps only the last byte's first four pixels. */
      if (width % 8) last &= (unsigned char)(0xFF << (8 - width % 8));
      fwrite(row, 1, pbm_row - 1, out);
      fputc(last, out);
    }
    /* fclose flushes buffered output, so a failed write may only show up here. */
    if (fclose(out) != 0) {
      fprintf(stderr, "%s: write failed\n", argv[2]);
      status = 1;
    }
  }
  gmem_unlock(result);
  /* The result is released through the library before the session ends. */
  OSR_DestroyRemoveBoxesImage(result);
  OSR_Done(session);
  if (status == 0) printf("%s -> %s (%ld x %ld)\n", argv[1], argv[2], width, height);
  return status;
}
