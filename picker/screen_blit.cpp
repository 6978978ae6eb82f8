#include <string.h>

#include "picker.h"

ScreenDibRecord ScreenDib;
int ScreenFormat;

const unsigned char DitherBit[8] = {1, 2, 4, 8, 16, 32, 64, 128};
const unsigned char DitherLevel3[8] = {0, 2, 4, 6, 8, 10, 12, 15};
const unsigned char DitherLevel2[4] = {0, 5, 9, 15};
const unsigned char DitherPattern[16][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x88, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
    {0xAA, 0x00, 0x22, 0x00, 0xAA, 0x00, 0x22, 0x00},
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00},
    {0xAA, 0x44, 0xAA, 0x00, 0xAA, 0x44, 0xAA, 0x00},
    {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11},
    {0xAA, 0x55, 0xAA, 0x11, 0xAA, 0x55, 0xAA, 0x11},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xAA, 0x55, 0xAA, 0xDD, 0xAA, 0x55, 0xAA, 0xDD},
    {0xAA, 0x77, 0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD},
    {0xAA, 0x77, 0xAA, 0xFF, 0xAA, 0x77, 0xAA, 0xFF},
    {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF},
    {0xAA, 0xFF, 0xBB, 0xFF, 0xAA, 0xFF, 0xBB, 0xFF},
    {0xEE, 0xFF, 0xFF, 0xFF, 0xEE, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

int CreateScreenDibSection(HDC screenDC, int width, int height, unsigned char** bits,
                           HBITMAP* bitmap) {
    /* At 1, 4 or 8 bits per pixel the call reads a colour table of up to 256
       entries after the header: they are there, and black. */
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info;
    memset(&info, 0, sizeof(info));
    DibFillHeader(&info.header, width, height, GetDeviceCaps(screenDC, BITSPIXEL));
    info.header.biPlanes = (WORD)GetDeviceCaps(screenDC, PLANES);
    void* pixels = NULL;
    HBITMAP section =
        CreateDIBSection(screenDC, (BITMAPINFO*)&info, DIB_RGB_COLORS, &pixels, NULL, 0);
    if (section == NULL) {
        return 0;
    }
    *bits = (unsigned char*)pixels;
    *bitmap = section;
    return 1;
}

/* The last byte position 0 to 2 of one probe pixel that came back non-zero;
   an index the probe cannot find keeps its old value. */
static void ProbeIndex(const unsigned char* pixel, int* index) {
    for (int i = 0; i < 3; i++) {
        if (pixel[i] != 0) {
            *index = i;
        }
    }
}

static void ProbeLayout() {
    if (ScreenFormat == 16) {
        SetPixel(ScreenDib.memDC, 0, 0, RGB(0, 255, 0));
        GdiFlush();
        const unsigned char* p = ScreenDib.bits;
        unsigned word = (unsigned)p[0] | (unsigned)p[1] << 8;
        if ((word & 0x07E0) != 0x07E0) {
            ScreenFormat = 15;
        }
    } else if (ScreenFormat == 24 || ScreenFormat == 32) {
        int pixelBytes = ScreenFormat / 8;
        SetPixel(ScreenDib.memDC, 0, 0, RGB(255, 0, 0));
        SetPixel(ScreenDib.memDC, 1, 0, RGB(0, 255, 0));
        SetPixel(ScreenDib.memDC, 2, 0, RGB(0, 0, 255));
        GdiFlush();
        ProbeIndex(ScreenDib.bits, &ScreenDib.redIndex);
        ProbeIndex(ScreenDib.bits + pixelBytes, &ScreenDib.greenIndex);
        ProbeIndex(ScreenDib.bits + 2 * pixelBytes, &ScreenDib.blueIndex);
    }
}

int OpenScreenDib(HWND owner) {
    /* A second opening must not orphan the first one's objects. */
    CloseScreenDib();
    HDC screenDC = GetDC(owner);
    HDC memDC = CreateCompatibleDC(screenDC);
    unsigned char* bits = NULL;
    HBITMAP bitmap = NULL;
    if (memDC == NULL ||
        !CreateScreenDibSection(screenDC, SCREEN_DIB_WIDTH, -SCREEN_DIB_HEIGHT, &bits, &bitmap)) {
        MessageBoxA(owner, "ERROR1", "error", MB_OK);
        /* Stay closed: without staging bits no probe and no row may run. */
        if (memDC != NULL) {
            DeleteDC(memDC);
        }
    } else {
        ScreenDib.bits = bits;
        ScreenDib.bitmap = bitmap;
        ScreenDib.memDC = memDC;
        ScreenDib.oldBitmap = (HBITMAP)SelectObject(memDC, bitmap);
    }
    ScreenFormat = GetDeviceCaps(screenDC, BITSPIXEL) * GetDeviceCaps(screenDC, PLANES);
    if (ScreenDib.bits != NULL) {
        ProbeLayout();
    }
    if (screenDC != NULL) {
        ReleaseDC(owner, screenDC);
    }
    return 1;
}

int CloseScreenDib() {
    if (ScreenDib.memDC == NULL) {
        return 1;
    }
    HGDIOBJ section = SelectObject(ScreenDib.memDC, ScreenDib.oldBitmap);
    DeleteObject(section);
    DeleteDC(ScreenDib.memDC);
    ScreenDib.bits = NULL;
    ScreenDib.bitmap = NULL;
    ScreenDib.memDC = NULL;
    ScreenDib.oldBitmap = NULL;
    return 1;
}

/* Pixels x0 to x1 that fit the staging row; 0 for an empty span or while
   there are no staging bits. Wider rows are cut at the staging width. */
static int StagingCount(int x0, int x1) {
    long long n = (long long)x1 - x0 + 1;
    if (ScreenDib.bits == NULL || n <= 0) {
        return 0;
    }
    if (n > SCREEN_DIB_WIDTH) {
        n = SCREEN_DIB_WIDTH;
    }
    /* The blit may still be reading the previous row from the section. */
    GdiFlush();
    return (int)n;
}

/* One channel of a 15/16-bit pixel at target (x, y), raised by one output
   step where the ordered pattern says so. */
static int Dither5(int c, int x, int y) {
    int level = DitherLevel3[c & 7];
    if ((DitherPattern[level][y & 7] & DitherBit[x & 7]) != 0 && c < 247) {
        c += 8;
    }
    return c;
}

static int Dither6(int c, int x, int y) {
    int level = DitherLevel2[c & 3];
    if ((DitherPattern[level][y & 7] & DitherBit[x & 7]) != 0 && c < 251) {
        c += 4;
    }
    return c;
}

static void StoreWord(unsigned char* staging, int i, unsigned word) {
    staging[2 * i] = (unsigned char)word;
    staging[2 * i + 1] = (unsigned char)(word >> 8);
}

/* 16-bit words: 5 bits of red and blue, and 5 or 6 of green. */
static void PutRowWords(HDC dc, int y, int x0, int x1, const PixelRow* row, int greenBits) {
    int n = StagingCount(x0, x1);
    if (n == 0) {
        return;
    }
    for (int i = 0; i < n; i++) {
        int x = x0 + i;
        int blue = Dither5(row[3 * i], x, y);
        int green = greenBits == 6 ? Dither6(row[3 * i + 1], x, y) : Dither5(row[3 * i + 1], x, y);
        int red = Dither5(row[3 * i + 2], x, y);
        unsigned word = (unsigned)(red >> 3) << (5 + greenBits) |
                        (unsigned)(green >> (8 - greenBits)) << 5 | (unsigned)(blue >> 3);
        StoreWord(ScreenDib.bits, i, word);
    }
    BitBlt(dc, x0, y, n, 1, ScreenDib.memDC, 0, 0, SRCCOPY);
}

void PutRow555(HDC dc, int y, int x0, int x1, const PixelRow* row) {
    PutRowWords(dc, y, x0, x1, row, 5);
}

void PutRow565(HDC dc, int y, int x0, int x1, const PixelRow* row) {
    PutRowWords(dc, y, x0, x1, row, 6);
}

static void PutRowBytes(HDC dc, int y, int x0, int x1, const PixelRow* row, int pixelBytes) {
    int n = StagingCount(x0, x1);
    if (n == 0) {
        return;
    }
    for (int i = 0; i < n; i++) {
        unsigned char* pixel = ScreenDib.bits + pixelBytes * i;
        pixel[ScreenDib.blueIndex] = row[3 * i];
        pixel[ScreenDib.greenIndex] = row[3 * i + 1];
        pixel[ScreenDib.redIndex] = row[3 * i + 2];
    }
    BitBlt(dc, x0, y, n, 1, ScreenDib.memDC, 0, 0, SRCCOPY);
}

void PutRow24(HDC dc, int y, int x0, int x1, const PixelRow* row) {
    PutRowBytes(dc, y, x0, x1, row, 3);
}

void PutRow32(HDC dc, int y, int x0, int x1, const PixelRow* row) {
    PutRowBytes(dc, y, x0, x1, row, 4);
}

void BlitRow(HDC dc, int y, int x0, int x1, const PixelRow* row) {
    if ((long long)x1 - x0 + 1 < 1) {
        return;
    }
    if (x0 < 0) {
        row += 3 * -(long long)x0;
        x0 = 0;
    }
    if (x1 < 0) {
        return;
    }
    switch (ScreenFormat) {
    case 15:
        PutRow555(dc, y, x0, x1, row);
        break;
    case 16:
        PutRow565(dc, y, x0, x1, row);
        break;
    case 24:
        PutRow24(dc, y, x0, x1, row);
        break;
    case 32:
        PutRow32(dc, y, x0, x1, row);
        break;
    default: /* palette and other depths are not drawn */
        break;
    }
}
