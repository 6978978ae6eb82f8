#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "dib.h"

long long DibStride(int width, int bitCount) {
    return ((long long)width * bitCount + 31) / 32 * 4;
}

static int FitsInt32(long long value) {
    return value >= -0x7FFFFFFFLL - 1 && value <= 0x7FFFFFFF;
}

void* GlobalAllocLocked(long long size) {
    if (size < 0 || size > 0x7FFFFFFF) {
        return NULL;
    }
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)size);
    if (handle == NULL) {
        return NULL;
    }
    void* block = GlobalLock(handle);
    if (block == NULL) {
        GlobalFree(handle);
    }
    return block;
}

void GlobalFreeLocked(void* block) {
    if (block == NULL) {
        return;
    }
    HGLOBAL handle = GlobalHandle(block);
    GlobalUnlock(handle);
    GlobalFree(handle);
}

void FillPixelRow(PixelRow* row, int pixels, int red, int green, int blue) {
    for (int i = 0; i < pixels; i++) {
        row[3 * i] = (unsigned char)blue;
        row[3 * i + 1] = (unsigned char)green;
        row[3 * i + 2] = (unsigned char)red;
    }
}

/* The header is copied out byte by byte: a host's block need not be aligned. */
void DibGetInfo(const PackedDib* image, int* width, int* height, int* bitCount) {
    if (image == NULL) {
        return;
    }
    const unsigned char* header = (const unsigned char*)image;
    LONG headerWidth, headerHeight;
    WORD headerBitCount;
    memcpy(&headerWidth, header + offsetof(BITMAPINFOHEADER, biWidth), sizeof(headerWidth));
    memcpy(&headerHeight, header + offsetof(BITMAPINFOHEADER, biHeight), sizeof(headerHeight));
    memcpy(&headerBitCount, header + offsetof(BITMAPINFOHEADER, biBitCount),
           sizeof(headerBitCount));
    *width = headerWidth;
    *height = headerHeight;
    *bitCount = headerBitCount;
}

/* Address of pixel x of row y (rows counted from the top, stored bottom-up).
   The caller has checked that (x, y) lies inside the image of that width and
   height. Unsigned arithmetic: a header that no block could hold still gives
   a defined (if useless) offset instead of an overflow. */
static unsigned char* PixelAddress(const PackedDib* image, int width, int height, int x, int y) {
    unsigned long long stride = (unsigned long long)DibStride(width, 24);
    unsigned long long row = (unsigned long long)((long long)height - 1 - y);
    unsigned long long offset = DIB_HEADER_SIZE + row * stride + 3ULL * (unsigned)x;
    return (unsigned char*)image + (size_t)offset;
}

unsigned char* DibRowAddress(PackedDib* image, int width, int height, long long y) {
    unsigned long long stride = (unsigned long long)DibStride(width, 24);
    unsigned long long row = (unsigned long long)((long long)height - 1 - y);
    return (unsigned char*)image + (size_t)(DIB_HEADER_SIZE + row * stride);
}

int RowChunkPixels(int width) {
    return width < 1 ? 1 : width < ROW_CHUNK_PIXELS ? width : ROW_CHUNK_PIXELS;
}

void CopyPattern(unsigned char* target, long long pixels, const PixelRow* pattern,
                 int patternPixels) {
    /* A few pixels (a narrow image's rows) are copied byte by byte: a call
       would cost more than they do. */
    if (pixels <= 4 && pixels <= patternPixels) {
        for (long long i = 0; i < 3 * pixels; i++) {
            target[i] = pattern[i];
        }
        return;
    }
    while (pixels > 0) {
        long long n = pixels < patternPixels ? pixels : patternPixels;
        memcpy(target, pattern, (size_t)n * 3);
        target += n * 3;
        pixels -= n;
    }
}

long long imageStreamBytes = IMAGE_STREAM_BYTES;

int DibStreamed(int width, int height) {
    return width > 0 && height > 0 && DibStride(width, 24) * height >= imageStreamBytes;
}

/* Runs shorter than this after the target's first 16-byte boundary are copied
   with ordinary stores: a streamed line that is only partly written costs a
   partial write to memory. */
enum { STREAM_MIN_BYTES = 64, STREAM_BLOCK = 16 };

static size_t BytesToBlock(const unsigned char* target) {
    return (STREAM_BLOCK - ((uintptr_t)target & (STREAM_BLOCK - 1))) & (STREAM_BLOCK - 1);
}

void WriteRowBytes(unsigned char* target, const unsigned char* source, size_t bytes, int streamed) {
    size_t head = BytesToBlock(target);
    if (!streamed || bytes < head + STREAM_MIN_BYTES) {
        memcpy(target, source, bytes);
        return;
    }
    memcpy(target, source, head);
    target += head;
    source += head;
    bytes -= head;
    for (; bytes >= 4 * STREAM_BLOCK; bytes -= 4 * STREAM_BLOCK) {
        __m128i a = _mm_loadu_si128((const __m128i*)source);
        __m128i b = _mm_loadu_si128((const __m128i*)(source + STREAM_BLOCK));
        __m128i c = _mm_loadu_si128((const __m128i*)(source + 2 * STREAM_BLOCK));
        __m128i d = _mm_loadu_si128((const __m128i*)(source + 3 * STREAM_BLOCK));
        _mm_stream_si128((__m128i*)target, a);
        _mm_stream_si128((__m128i*)(target + STREAM_BLOCK), b);
        _mm_stream_si128((__m128i*)(target + 2 * STREAM_BLOCK), c);
        _mm_stream_si128((__m128i*)(target + 3 * STREAM_BLOCK), d);
        target += 4 * STREAM_BLOCK;
        source += 4 * STREAM_BLOCK;
    }
    for (; bytes >= STREAM_BLOCK; bytes -= STREAM_BLOCK) {
        _mm_stream_si128((__m128i*)target, _mm_loadu_si128((const __m128i*)source));
        target += STREAM_BLOCK;
        source += STREAM_BLOCK;
    }
    memcpy(target, source, bytes);
}

/* A colour's bytes repeat every 3; with 16-byte stores, every 48. */
enum { COLOUR_PERIOD = 3 * STREAM_BLOCK };

void FillRowColour(unsigned char* target, long long pixels, const unsigned char pixel[3],
                   int streamed) {
    long long bytes = pixels * 3;
    size_t head = BytesToBlock(target);
    if (bytes < (long long)(head + COLOUR_PERIOD)) {
        for (long long i = 0; i < pixels; i++, target += 3) {
            target[0] = pixel[0];
            target[1] = pixel[1];
            target[2] = pixel[2];
        }
        return;
    }
    /* Whole pixels: the period from each of its three phases, and room for
       a run shorter than a period after any of them. */
    unsigned char period[COLOUR_PERIOD + 3 * 6];
    for (size_t i = 0; i < sizeof(period); i += 3) {
        memcpy(period + i, pixel, 3);
    }
    memcpy(target, period, head);
    target += head;
    bytes -= head;
    /* Every store lands on a 16-byte boundary, and every period starts at the
       same phase of the colour. */
    const unsigned char* phased = period + head % 3;
    __m128i a = _mm_loadu_si128((const __m128i*)phased);
    __m128i b = _mm_loadu_si128((const __m128i*)(phased + STREAM_BLOCK));
    __m128i c = _mm_loadu_si128((const __m128i*)(phased + 2 * STREAM_BLOCK));
    if (streamed) {
        for (; bytes >= COLOUR_PERIOD; bytes -= COLOUR_PERIOD) {
            _mm_stream_si128((__m128i*)target, a);
            _mm_stream_si128((__m128i*)(target + STREAM_BLOCK), b);
            _mm_stream_si128((__m128i*)(target + 2 * STREAM_BLOCK), c);
            target += COLOUR_PERIOD;
        }
    } else {
        for (; bytes >= COLOUR_PERIOD; bytes -= COLOUR_PERIOD) {
            _mm_store_si128((__m128i*)target, a);
            _mm_store_si128((__m128i*)(target + STREAM_BLOCK), b);
            _mm_store_si128((__m128i*)(target + 2 * STREAM_BLOCK), c);
            target += COLOUR_PERIOD;
        }
    }
    memcpy(target, phased, (size_t)bytes);
}

void FinishStreaming(void) {
    _mm_sfence();
}

void DibCopyRows(PackedDib* image, int width, int height, long long first, long long end,
                 const PixelRow* row, int rowPixels, int streamed) {
    if (first >= end) {
        return;
    }
    if (width == 1) {
        /* One-pixel rows are four bytes apart: the run of rows is one block
           of words, each keeping its pad byte. */
        unsigned colour = (unsigned)row[0] | (unsigned)row[1] << 8 | (unsigned)row[2] << 16;
        unsigned char* word = DibRowAddress(image, width, height, end - 1);
        unsigned char* last = DibRowAddress(image, width, height, first);
        for (; word <= last; word += 4) {
            unsigned value;
            memcpy(&value, word, sizeof(value));
            value = (value & 0xFF000000u) | colour;
            memcpy(word, &value, sizeof(value));
        }
        return;
    }
    for (long long y = end - 1; y >= first; y--) {
        unsigned char* target = DibRowAddress(image, width, height, y);
        if (!streamed) {
            CopyPattern(target, width, row, rowPixels);
            continue;
        }
        for (long long left = width; left > 0;) {
            long long n = left < rowPixels ? left : rowPixels;
            WriteRowBytes(target, row, (size_t)n * 3, 1);
            target += n * 3;
            left -= n;
        }
    }
}

void DibFillRect(PackedDib* image, int x0, int x1, int firstRow, int endRow, int red, int green,
                 int blue, PixelRow* buffer, int bufferPixels, int streamed) {
    if (image == NULL) {
        return;
    }
    int width = 0, height = 0, bitCount = 0;
    DibGetInfo(image, &width, &height, &bitCount);
    long long left = x0 > 0 ? x0 : 0;
    long long right = x1 < width - 1 ? x1 : width - 1LL;
    long long first = firstRow > 0 ? firstRow : 0;
    long long end = endRow < height ? endRow : height;
    if (left > right || first >= end) {
        return;
    }
    long long span = right - left + 1;
    int filled = span < bufferPixels ? (int)span : bufferPixels;
    FillPixelRow(buffer, filled, red, green, blue);
    if (span == width && width > 1) {
        for (long long y = end - 1; y >= first; y--) {
            FillRowColour(DibRowAddress(image, width, height, y), width, buffer, streamed);
        }
        return;
    }
    if (span == width) {
        DibCopyRows(image, width, height, first, end, buffer, filled, 0);
        return;
    }
    for (long long y = end - 1; y >= first; y--) {
        CopyPattern(DibRowAddress(image, width, height, y) + 3 * left, span, buffer, filled);
    }
}

int DibPutRow(PackedDib* image, int y, int x0, int x1, const PixelRow* source) {
    if (image == NULL) {
        return 0;
    }
    int width = 0, height = 0, bitCount = 0;
    DibGetInfo(image, &width, &height, &bitCount);
    if (y < 0 || y > height - 1) {
        return 0;
    }
    /* Source pixel i always lands on column x0 + i; the skip is applied only
       once the span is known to be copied. */
    long long skipped = 0;
    if (x0 < 0) {
        skipped = -(long long)x0;
        x0 = 0;
    }
    if (x0 > width - 1) {
        return 0;
    }
    if (x1 < 0) {
        return 0;
    }
    if (x1 > width - 1) {
        x1 = width - 1;
    }
    if (x1 < x0) {
        return 0;
    }
    memcpy(PixelAddress(image, width, height, x0, y), source + 3 * skipped,
           (size_t)(x1 - x0 + 1) * 3);
    return 1;
}

/* The address of (x, y), or null when the image is null or the point lies
   outside it. */
static unsigned char* PixelInside(const PackedDib* image, int x, int y) {
    if (image == NULL) {
        return NULL;
    }
    int width = 0, height = 0, bitCount = 0;
    DibGetInfo(image, &width, &height, &bitCount);
    if (x < 0 || x >= width || y < 0 || y >= height) {
        return NULL;
    }
    return PixelAddress(image, width, height, x, y);
}

int DibSetPixel(PackedDib* image, int x, int y, int red, int green, int blue) {
    unsigned char* pixel = PixelInside(image, x, y);
    if (pixel == NULL) {
        return 0;
    }
    pixel[0] = (unsigned char)blue;
    pixel[1] = (unsigned char)green;
    pixel[2] = (unsigned char)red;
    return 1;
}

int DibGetPixel(const PackedDib* image, int x, int y, int* red, int* green, int* blue) {
    const unsigned char* pixel = PixelInside(image, x, y);
    if (pixel == NULL) {
        return 0;
    }
    *blue = pixel[0];
    *green = pixel[1];
    *red = pixel[2];
    return 1;
}

PackedDib* DibCreate(int width, int height, int bitCount) {
    /* Sizes that wrap around in 32-bit arithmetic, or leave no room for the
       header, are refused rather than allocated short. */
    long long stride = DibStride(width, bitCount);
    if (!FitsInt32(stride)) {
        return NULL;
    }
    long long size = stride * height + DIB_HEADER_SIZE;
    if (size < DIB_HEADER_SIZE || !FitsInt32(size)) {
        return NULL;
    }
    PackedDib* image = (PackedDib*)GlobalAllocLocked(size);
    if (image == NULL) {
        return NULL;
    }
    DibFillHeader(image, width, height, bitCount);
    return image;
}
