/* SPDX-License-Identifier: Apache-2.0 */
/*
 * Ostrel: removes the printed frames of rows of character boxes from 1-bit
 * document images, keeping the strokes that cross them.
 *
 * The whole service is five functions. Images cross the boundary as packed
 * DIBs (a 40-byte BITMAPINFOHEADER, two palette entries, then the pixel rows
 * from byte 48, each padded to a multiple of 4 bytes) in movable memory blocks
 * of the gmem layer (ostrel/gmem.h).
 *
 *   OSR_Session *session = OSR_Init();
 *   if (session && OSR_Run(session, dib, NULL) == OSR_OK) {
 *     GMEM_HANDLE result = OSR_GetRemoveBoxesImage(session);
 *     ... gmem_lock(result), read, gmem_unlock(result) ...
 *     OSR_DestroyRemoveBoxesImage(result);
 *   }
 *   OSR_Done(session);
 *
 * Ownership: the input block is the caller's from first to last (it is locked
 * only while it is read and never freed); the result block is made by
 * OSR_Run, handed out by OSR_GetRemoveBoxesImage and freed only by
 * OSR_DestroyRemoveBoxesImage, and stays valid after OSR_Done; the session is
 * made by OSR_Init and freed by OSR_Done.
 *
 * Threads: runs on different sessions may proceed on different threads at
 * once. One session must not be used by two threads at the same time.
 */
#ifndef OSTREL_OSTREL_H
#define OSTREL_OSTREL_H

#include <stdint.h>

#include "ostrel/gmem.h"

#if defined(_WIN32) && !defined(_WIN64)
#define OSR_API __stdcall
#else
#define OSR_API
#endif

#if defined(_WIN32)
#if defined(OSTREL_BUILD)
#define OSR_EXPORT __declspec(dllexport)
#else
#define OSR_EXPORT __declspec(dllimport)
#endif
#else
#define OSR_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque removal session. Its handle is validated on every call: a null
 * handle, one OSR_Init did not hand out, or one whose session has ended is
 * refused (OSR_NO_SESSION, null, nothing done) and touches no memory. */
typedef struct OSR_Session OSR_Session;

/* Result codes of OSR_Run. */
enum {
  OSR_OK = 0,         /* the image was processed; the result is ready */
  OSR_NO_MEMORY = 1,  /* no memory for the working copy or the result */
  OSR_BAD_INPUT = 2,  /* the block cannot be locked, is too short, or is
                         not an uncompressed 1-bit DIB with biClrUsed 2 */
  OSR_NO_SESSION = -1 /* the session argument is null, unknown or ended;
                         also when the session ended while the run was
                         under way (its result is then freed) */
};

/* A new, empty session, or null when memory cannot be had. */
OSR_EXPORT OSR_Session* OSR_API OSR_Init(void);

/* Ends the session; a null, unknown or already ended handle does nothing.
 * Neither the result block of the last finished run nor the caller's input
 * block is touched; a run still under way frees its own result. */
OSR_EXPORT void OSR_API OSR_Done(OSR_Session* session);

/* Removes the rows of boxes from the image in `dib` and keeps the result in
 * the session. In the result a set bit is always ink, with the palette white,
 * black. `reserved` is never read. Returns one of the OSR_ codes above; after
 * a non-zero code the session is empty. */
OSR_EXPORT int32_t OSR_API OSR_Run(OSR_Session* session, GMEM_HANDLE dib, void* reserved);

/* The result block of the session's last successful run, or null (also for
 * a null, unknown or ended session). Nothing is allocated or transferred:
 * call it any number of times. */
OSR_EXPORT GMEM_HANDLE OSR_API OSR_GetRemoveBoxesImage(OSR_Session* session);

/* Frees a result block. Returns null when it was freed, and the handle itself
 * when it was not (an unknown or already freed handle). Null gives null. */
OSR_EXPORT GMEM_HANDLE OSR_API OSR_DestroyRemoveBoxesImage(GMEM_HANDLE result);

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OSTREL_H */
