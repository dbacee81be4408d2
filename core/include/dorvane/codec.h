/* SPDX-License-Identifier: GPL-3.0-or-later */
/*
 * Pictures and the picture loaders of libdorvanecore.
 *
 * A picture (GflBitmap) always holds 24-bit pixels, red-green-blue or
 * blue-green-red. Pictures and file information handed out by a function here
 * belong to the caller, who releases them with gflFreeBitmap and
 * gflFreeFileInformation. Codes: GFL_NO_ERROR (0) or one of GFL_ERROR_*;
 * gflGetErrorString gives the text of any code.
 */
#ifndef DORVANE_CODEC_H
#define DORVANE_CODEC_H

#include <stdint.h>

#include "dorvane/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
#define GFL_NO_ERROR 0
#define GFL_ERROR_FILE_OPEN 1
#define GFL_ERROR_FILE_READ 2
#define GFL_ERROR_FILE_CREATE 3
#define GFL_ERROR_FILE_WRITE 4
#define GFL_ERROR_NO_MEMORY 5
#define GFL_ERROR_UNKNOWN_FORMAT 6
#define GFL_ERROR_BAD_BITMAP 7
#define GFL_ERROR_BAD_FORMAT_INDEX 10
#define GFL_ERROR_BAD_PARAMETERS 50
/* The picture would need more working memory to decode than one decode may
 * take (its header is read, no pixel is decoded). */
#define GFL_ERROR_TOO_LARGE 51
#define GFL_UNKNOWN_ERROR 255

/* Pixel layouts (GflBitmap.type, GflLoadParams.colorModel). */
#define GFL_RGB 16
#define GFL_BGR 64

/* Row order (origin). */
#define GFL_TOP_LEFT 0
#define GFL_BOTTOM_LEFT 16

/* Load flags. */
#define GFL_LOAD_SKIP_ALPHA 0x0001        /* drop transparency instead of flattening on white */
#define GFL_LOAD_FORCE_COLOR_MODEL 0x0010 /* deliver colorModel */
#define GFL_LOAD_BOX_IS_MAXIMUM 0x0020    /* never enlarge into the box; videos: no canvas */
#define GFL_LOAD_HIGH_QUALITY 0x1000      /* best reduction filter */

/* Colour models of a file (GflFileInformation.colorModel). */
#define GFL_CM_RGB 0
#define GFL_CM_GREY 1
#define GFL_CM_CMYK 3
#define GFL_CM_LAB 6
#define GFL_CM_MOVIE 2048 /* the picture was made from video frames */

/* Format status bits. */
#define GFL_READ 0x1
#define GFL_WRITE 0x2

/* Seek origins of the stream callbacks (as lseek). */
#define GFL_SEEK_SET 0
#define GFL_SEEK_CUR 1
#define GFL_SEEK_END 2

typedef struct GflBitmap {
    uint16_t type;   /* GFL_RGB or GFL_BGR */
    uint16_t origin; /* GFL_TOP_LEFT or GFL_BOTTOM_LEFT */
    int32_t width;
    int32_t height;
    uint32_t bytesPerLine; /* width * 3 rounded up to linePadding */
    uint16_t linePadding;  /* row alignment in bytes, 1 = tightly packed */
    uint16_t bitsPerComponent;
    uint16_t componentsPerPixel;
    uint16_t bytesPerPixel;
    uint16_t xdpi;
    uint16_t ydpi;
    uint8_t* data; /* height * bytesPerLine bytes */
} GflBitmap;

/* Stream callbacks on a caller's handle. read returns the bytes read (0 at
 * the end, -1 on error); tell the position or -1; seek 0 or -1. */
typedef int64_t (*GflReadCallback)(void* handle, void* buffer, int64_t size);
typedef int64_t (*GflTellCallback)(void* handle);
typedef int64_t (*GflSeekCallback)(void* handle, int64_t offset, int32_t origin);
typedef int64_t (*GflWriteCallback)(void* handle, const void* buffer, int64_t size);

typedef struct GflLoadParams {
    uint32_t flags;       /* GFL_LOAD_* */
    int32_t formatIndex;  /* -1: find the format from the content */
    uint16_t origin;      /* GFL_TOP_LEFT or GFL_BOTTOM_LEFT */
    uint16_t colorModel;  /* GFL_RGB or GFL_BGR, used with GFL_LOAD_FORCE_COLOR_MODEL */
    uint16_t linePadding; /* 0 or 1: tightly packed rows */
    struct {
        GflReadCallback read;
        GflTellCallback tell;
        GflSeekCallback seek;
    } callbacks;
} GflLoadParams;

typedef struct GflSaveParams {
    int32_t formatIndex; /* a writable format of the format list */
    uint16_t quality;    /* 0 ... 100 for lossy formats */
    uint16_t compressionLevel;
    struct {
        GflWriteCallback write;
        GflTellCallback tell;
        GflSeekCallback seek;
    } callbacks;
} GflSaveParams;

typedef struct GflFileInformation {
    int32_t formatIndex; /* -1 for videos */
    char formatName[8];
    char description[64];
    uint16_t colorModel; /* GFL_CM_*; GFL_CM_MOVIE for videos */
    int32_t width;       /* of the stored picture (videos: the 2 x 2 mosaic) */
    int32_t height;
    uint16_t bitsPerComponent;
    uint16_t componentsPerPixel;
    uint16_t xdpi;
    uint16_t ydpi;
    int32_t numberOfImages;
    int64_t fileSize;
    uint16_t compression;
} GflFileInformation;

typedef struct GflFormatInformation {
    int32_t index;
    char name[8];
    char description[64];
    uint32_t status; /* GFL_READ | GFL_WRITE */
    uint32_t numberOfExtension;
    char extension[16][8];
} GflFormatInformation;

typedef struct GflColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
    uint16_t alpha;
} GflColor;

typedef struct GflRect {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
} GflRect;

/* --- defaults, pictures, texts --------------------------------------- */

/* Fill a parameter block with the defaults: RGB, top-left origin, rows
 * padded to 4 bytes, no flags, format found from the content. */
DORVANE_CORE_API void gflGetDefaultLoadParams(GflLoadParams* params);
DORVANE_CORE_API void gflGetDefaultThumbnailParams(GflLoadParams* params);
DORVANE_CORE_API void gflGetDefaultSaveParams(GflSaveParams* params);

/* A new black picture, or NULL (bad size or colour model, or no memory).
 * The caller frees it with gflFreeBitmap. */
DORVANE_CORE_API GflBitmap* gflAllockBitmap(uint16_t type, int32_t width, int32_t height,
                                            uint16_t linePadding);
DORVANE_CORE_API void gflFreeBitmap(GflBitmap* bitmap);
DORVANE_CORE_API void gflFreeFileInformation(GflFileInformation* info);
/* A copy of the picture, or NULL; the caller frees it. */
DORVANE_CORE_API GflBitmap* gflCloneBitmap(const GflBitmap* bitmap);
/* Crop to rect (clipped to the picture): in place when dst is NULL, else
 * *dst receives a new picture that the caller frees. */
DORVANE_CORE_API int32_t gflCrop(GflBitmap* src, GflBitmap** dst, const GflRect* rect);
/* Copy rect of src to (x, y) of dst, clipped to both pictures. */
DORVANE_CORE_API int32_t gflBitblt(const GflBitmap* src, const GflRect* rect, GflBitmap* dst,
                                   int32_t x, int32_t y);
DORVANE_CORE_API int32_t gflGetColorAt(const GflBitmap* bitmap, int32_t x, int32_t y,
                                       GflColor* color);
/* Per-channel level stretch, in place. */
DORVANE_CORE_API int32_t gflAutomaticLevels(GflBitmap* bitmap);
/* Mild sharpening, in place. */
DORVANE_CORE_API int32_t gflEnhanceDetail(GflBitmap* bitmap);

/* Text of a result code; static, never NULL. */
DORVANE_CORE_API const char* gflGetErrorString(int32_t code);
/* Version of the decoders; static. */
DORVANE_CORE_API const char* gflGetVersion(void);

/* --- picture loading (still images and videos) ---------------------- */

/* Picture for the signature: reduced into the box, uniform borders trimmed,
 * converted to hue, saturation and value (still images). *out receives a
 * picture that the caller frees; info (optional) is filled. */
DORVANE_CORE_API int32_t gflLoadOverlayDV(const char* fileName, int32_t boxWidth, int32_t boxHeight,
                                          GflBitmap** out, const GflLoadParams* params,
                                          GflFileInformation* info);
/* Full-size picture; a video gives a 2 x 2 mosaic of frames. */
DORVANE_CORE_API int32_t gflLoadBitmapDV(const char* fileName, GflBitmap** out,
                                         const GflLoadParams* params, GflFileInformation* info);
/* Picture reduced into the box; a video gives a 2 x 2 mosaic. */
DORVANE_CORE_API int32_t gflLoadThumbnailDV(const char* fileName, int32_t boxWidth,
                                            int32_t boxHeight, GflBitmap** out,
                                            const GflLoadParams* params, GflFileInformation* info);
/* Writes the picture in params->formatIndex, replacing an existing file. */
DORVANE_CORE_API int32_t gflSaveBitmapDV(const char* fileName, const GflBitmap* bitmap,
                                         const GflSaveParams* params);
/* Resample to exactly width x height; method 1 bilinear, 5 bicubic B-spline.
 * In place when dst is NULL, else *dst receives a new picture. */
DORVANE_CORE_API int32_t gflResizeDV(GflBitmap* src, GflBitmap** dst, int32_t width, int32_t height,
                                     uint32_t method, uint32_t flags);
/* Trims uniform borders (percentages: brightness tolerance, longest
 * deviating run, largest cut per side). In place when out is NULL, else *out
 * receives a trimmed copy and the source stays as it was. */
DORVANE_CORE_API int32_t gflAutoCropDV(GflBitmap* bitmap, GflBitmap** out, uint8_t tolerance,
                                       uint8_t run, uint8_t maxCut);
/* Replaces every pixel's bytes by hue, saturation and value, in place. */
DORVANE_CORE_API void gflRGB2HSVDV(GflBitmap* bitmap);

/* The format list: the decoders' formats, then seven video formats. */
DORVANE_CORE_API int32_t gflGetNumberOfFormatDV(void);
DORVANE_CORE_API int32_t gflGetFormatInformationByIndexDV(int32_t index,
                                                          GflFormatInformation* info);
DORVANE_CORE_API int32_t gflGetFormatInformationByNameDV(const char* name,
                                                         GflFormatInformation* info);

#ifdef __cplusplus
}
#endif

#endif /* DORVANE_CODEC_H */
