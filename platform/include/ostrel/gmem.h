/* SPDX-License-Identifier: Apache-2.0 */
/*
 * Movable memory blocks: the blocks in which images cross the Ostrel library
 * boundary. A block is known only by its handle; a caller locks it to reach
 * its bytes and unlocks it when done. Every handle is validated, so a foreign,
 * stale or twice-freed handle is answered safely (null, 0 or the handle
 * itself) and never touches memory. All functions are safe to call from
 * several threads at once.
 */
#ifndef OSTREL_GMEM_H
#define OSTREL_GMEM_H

#include <stddef.h>

#if defined(_WIN32)
#if defined(OSTREL_GMEM_BUILD)
#define GMEM_API __declspec(dllexport)
#else
#define GMEM_API __declspec(dllimport)
#endif
#else
#define GMEM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handle of a movable block. Null is never a valid block. */
typedef struct gmem_block_tag* GMEM_HANDLE;

/* Allocates a zero-filled block of `size` bytes (0 is allowed).
 * Returns its handle, or null when the memory cannot be had. */
GMEM_API GMEM_HANDLE gmem_alloc(size_t size);

/* Locks the block and returns a pointer to its first byte, valid until the
 * matching unlock. Returns null for a null, unknown or freed handle. */
GMEM_API void* gmem_lock(GMEM_HANDLE handle);

/* Undoes one lock. Returns the number of locks still held (0 when the block
 * is now unlocked), or -1 for an unknown handle or a block that is not locked. */
GMEM_API int gmem_unlock(GMEM_HANDLE handle);

/* Size of the block in bytes, or 0 for an unknown handle. */
GMEM_API size_t gmem_size(GMEM_HANDLE handle);

/* Frees the block. Returns null when it was freed, and the handle itself when
 * it was not (null, unknown or already freed handles are left alone). */
GMEM_API GMEM_HANDLE gmem_free(GMEM_HANDLE handle);

/* Number of blocks allocated and not yet freed, for leak checks. */
GMEM_API size_t gmem_live_blocks(void);

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_GMEM_H */
