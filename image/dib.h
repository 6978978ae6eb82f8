#ifndef VY_BIO_DIB_H
#define VY_BIO_DIB_H

#include <windows.h>

/* A 40-byte BITMAPINFOHEADER followed directly by bottom-up 24-bit rows. */
typedef BITMAPINFOHEADER PackedDib;

/* Pixels in blue, green, red byte order, no padding. */
typedef unsigned char PixelRow;

enum { DIB_HEADER_SIZE = 40 };

/* A header for width x height pixels of bitCount bits (a negative height
   gives top-down rows), uncompressed, with one plane and every other field 0.
   Inline, so that the programs that load the module as a host fill theirs
   the same way without linking the module. */
inline void DibFillHeader(BITMAPINFOHEADER* header, int width, int height, int bitCount) {
    BITMAPINFOHEADER filled = {};
    filled.biSize = DIB_HEADER_SIZE;
    filled.biWidth = width;
    filled.biHeight = height;
    filled.biPlanes = 1;
    filled.biBitCount = (WORD)bitCount;
    filled.biCompression = BI_RGB;
    *header = filled;
}

void DibGetInfo(const PackedDib* image, int* width, int* height, int* bitCount);
int DibPutRow(PackedDib* image, int y, int x0, int x1, const PixelRow* source);
int DibSetPixel(PackedDib* image, int x, int y, int red, int green, int blue);
int DibGetPixel(const PackedDib* image, int x, int y, int* red, int* green, int* blue);
PackedDib* DibCreate(int width, int height, int bitCount);

/* Sets the first `pixels` pixels of a row to one colour (low 8 bits of each). */
void FillPixelRow(PixelRow* row, int pixels, int red, int green, int blue);

/* The most pixels of a row that the render's row buffers hold: wider rows are
   written from them piece by piece, so no buffer grows with the image. */
enum { ROW_CHUNK_PIXELS = 16384 };

/* Pixels of a row buffer for an image `width` pixels wide (at least 1). */
int RowChunkPixels(int width);

/* Writes `pixels` pixels from `pattern` (patternPixels pixels of one colour,
   patternPixels >= 1) again and again into target. */
void CopyPattern(unsigned char* target, long long pixels, const PixelRow* pattern,
                 int patternPixels);

/* Whole rows first to end - 1 (all inside the image of that width and
   height) set to `row` (rowPixels pixels of it repeated across the width),
   in ascending address order, streamed when `streamed` is set (rows of one
   pixel are always written in place, keeping their pad bytes). */
void DibCopyRows(PackedDib* image, int width, int height, long long first, long long end,
                 const PixelRow* row, int rowPixels, int streamed);

/* Images whose rows take at least imageStreamBytes bytes are larger than the
   cache can hold: their rows are written once each with streaming stores,
   which go to memory without reading the lines they fill first. Smaller ones
   are written with ordinary stores, which keep them in the cache for the
   render's later stages and for the host. The bound sits where streaming
   starts to pay on the machine measured (render_bench --stream-threshold:
   slower up to 16.5 MB, even at 17 MB, ahead from 24 MB, a 32 MB L3 shared
   by all cores). A variable, so tests can move it. */
enum { IMAGE_STREAM_BYTES = 20 << 20 };
extern long long imageStreamBytes;
int DibStreamed(int width, int height);

/* `bytes` bytes from source to target, the part of them that covers whole
   16-byte blocks of the target with streaming stores when `streamed` is set,
   the ends (and short runs) with ordinary ones. */
void WriteRowBytes(unsigned char* target, const unsigned char* source, size_t bytes, int streamed);
/* `pixels` pixels of the colour `pixel` (blue, green, red) from target on,
   by 16-byte stores of its 48-byte period, streamed when `streamed` is set. */
void FillRowColour(unsigned char* target, long long pixels, const unsigned char pixel[3],
                   int streamed);
/* Orders the streaming stores made so far before any later store or read of
   the image: called once a stage has written its streamed rows. */
void FinishStreaming(void);

/* Pixels x0 to x1 of rows firstRow to endRow - 1, clipped to the image, in
   one colour; rows are written in ascending address order (the bottom one
   first), and full-width rows streamed when `streamed` is set. buffer holds
   bufferPixels pixels and is overwritten. */
void DibFillRect(PackedDib* image, int x0, int x1, int firstRow, int endRow, int red, int green,
                 int blue, PixelRow* buffer, int bufferPixels, int streamed);

/* Address of pixel 0 of row y (from the top) of an image of that width and
   height; the caller has checked that the row exists. */
unsigned char* DibRowAddress(PackedDib* image, int width, int height, long long y);

/* Row stride in bytes, computed without overflow; callers check its range. */
long long DibStride(int width, int bitCount);

/* Global blocks: allocate moveable zero-filled memory and lock it, or free a
   block through the handle of its locked address. */
void* GlobalAllocLocked(long long size);
void GlobalFreeLocked(void* block);

#endif
