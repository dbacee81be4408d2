/* SPDX-License-Identifier: GPL-3.0-or-later */
/*
 * libdorvanecore: the signature engine, picture loading and library lifecycle.
 *
 * Plain C interface. File names are UTF-8. No function lets an exception
 * escape; failures are result codes (0 = success, see dorvane/codec.h for the
 * numbering and gflGetErrorString for the texts).
 *
 * The library makes jemalloc the allocator of the whole process. A program
 * that uses it must link jemalloc itself, ahead of the C and C++ runtimes
 * (`-Wl,--no-as-needed -ljemalloc`; the CMake target `dorvanecore` does this),
 * or memory taken by one allocator may be returned to the other.
 */
#ifndef DORVANE_CORE_H
#define DORVANE_CORE_H

#include <stddef.h>
#include <stdint.h>

#include "dorvane/codec.h"
#include "dorvane/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The 84-byte signature of one picture or video: aspect ratio and the average
 * of each of three channels over a 5 x 5 grid of cells (cell = row * 5 + col).
 * Still images hold hue, saturation and value; videos red, green and blue.
 * Little-endian; copied byte for byte into caches and pipes, so its layout
 * never changes.
 */
typedef struct MatrixData {
    float aspect;       /* width / height after the border trim */
    uint8_t plane0[25]; /* hue (still) or red (video) */
    uint8_t plane1[25]; /* saturation or green */
    uint8_t plane2[25]; /* value or blue */
    uint8_t pad0;
    uint16_t movie; /* 1 when made from video frames */
    uint16_t pad1;
} MatrixData;

/* Number of bytes coreMatrixMake reads: 100 rows of 100 pixels of 3 bytes. */
#define CORE_MATRIX_PIXELS_BYTES 30000

/* Largest value coreMatrixCompare returns early when a pair is certainly
 * more different than the threshold. */
#define CORE_MATRIX_OVER_THRESHOLD 101

/*
 * Signature of one picture or video file.
 * Returns 0 and writes aspect, planes and movie; on any other code the record
 * is left untouched: 1 file cannot be opened or read (or a video yields no
 * usable frame), 2 decoding failed, 5 out of memory, 6 unknown format,
 * 50 missing name, 51 too large to decode within the memory budget,
 * 255 unexpected failure.
 */
DORVANE_CORE_API int32_t coreMatrixLoad(const char* fileName, MatrixData* out);

/*
 * coreMatrixLoad that its caller can give up on: once another thread sets
 * *cancel to non-zero (with an atomic store), the picture being decoded stops
 * at its next strip and frees its memory, and the load returns 1 without
 * writing the record. cancel may be NULL; it must outlive the call.
 */
DORVANE_CORE_API int32_t coreMatrixLoadCancellable(const char* fileName, MatrixData* out,
                                                   const int32_t* cancel);

/* Fills plane0..plane2 of out from 100 x 100 tightly packed 3-byte pixels;
 * aspect, movie and padding stay untouched. */
DORVANE_CORE_API void coreMatrixMake(const uint8_t* pixels, MatrixData* out);

/* Difference of two signatures (0 = same), or 101 as soon as it certainly
 * exceeds threshold. Values above 100 are possible; anything above the
 * caller's threshold means "not similar". The movie flag is not compared. */
DORVANE_CORE_API int32_t coreMatrixCompare(const MatrixData* a, const MatrixData* b,
                                           uint32_t threshold);

/* Starts (or restarts) the library; returns 0. Call before anything else,
 * on one thread, while no other thread uses the library. */
DORVANE_CORE_API int32_t coreInit(void);
/* Releases what coreInit set up. The decoders stay loaded for the process. */
DORVANE_CORE_API void coreUninit(void);
/* Version text; the library owns it, valid until the next call. */
DORVANE_CORE_API const char* coreGetVersion(void);

/* The library's heap. Blocks from one of these go back through coreFree or
 * coreRealloc only. coreFree(NULL) and coreRealloc(NULL, n) are allowed;
 * coreRealloc(block, 0) frees the block and returns NULL. */
DORVANE_CORE_API void* coreAlloc(size_t size);
DORVANE_CORE_API void* coreCalloc(size_t count, size_t size);
DORVANE_CORE_API void* coreRealloc(void* block, size_t size);
DORVANE_CORE_API void coreFree(void* block);

#ifdef __cplusplus
}
#endif

#endif /* DORVANE_CORE_H */
