#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "text.h"
#include "../image/crt_math.h"

const char DEFAULT_TEXT_FACE[] = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";

static const double DEGREES_TO_RADIANS = 0.017453292519943295;

/* The system font's description with the size, face, pitch and character set
   of the face asked for. */
void BuildTextFont(LOGFONTA* font, int fontHeight, int bold, int italic, const char* faceName,
                   int escapement) {
    memset(font, 0, sizeof(*font));
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof(*font), font);
    font->lfQuality = DRAFT_QUALITY;
    const char* face = faceName != NULL ? faceName : DEFAULT_TEXT_FACE;
    size_t length = strnlen(face, sizeof(font->lfFaceName) - 1);
    memcpy(font->lfFaceName, face, length);
    font->lfFaceName[length] = '\0';
    font->lfHeight = fontHeight;
    font->lfEscapement = escapement;
    font->lfWidth = fontHeight / 2;
    font->lfCharSet = (BYTE)FontCharSet(font->lfFaceName);
    font->lfPitchAndFamily = (BYTE)FontPitchAndFamily(font->lfFaceName);
    if (bold) {
        font->lfWeight = FW_HEAVY;
    }
    if (italic) {
        font->lfItalic = 1;
    }
}

int MeasureText(HDC dc, int fontHeight, int bold, int italic, const char* text,
                const char* faceName, int* width, int* height) {
    if (text == NULL || text[0] == '\0') {
        return 0;
    }
    LOGFONTA description;
    BuildTextFont(&description, fontHeight, bold, italic, faceName, 0);
    HFONT font = CreateFontIndirectA(&description);
    if (font == NULL) {
        return 0;
    }
    HGDIOBJ oldFont = SelectObject(dc, font);
    char padded[256];
    int length = snprintf(padded, sizeof(padded), "%s ", text);
    if (length > (int)sizeof(padded) - 1) {
        length = (int)sizeof(padded) - 1;
    }
    SIZE extent;
    BOOL measured = GetTextExtentPoint32A(dc, padded, length, &extent);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    if (!measured) {
        return 0;
    }
    *width = extent.cx;
    *height = extent.cy;
    return 1;
}

int RoundHalfAway(double value) {
    return (int)(value > 0 ? value + 0.5 : value - 0.5);
}

void RotatePoint(int x, int y, double angle, int* rotatedX, int* rotatedY) {
    double a = angle * DEGREES_TO_RADIANS;
    double c = CrtCos(a);
    double s = CrtSin(a);
    *rotatedX = RoundHalfAway(x * c - y * s);
    *rotatedY = RoundHalfAway(x * s + y * c);
}

void RotatedBounds(const POINT corners[4], int angle, int* minX, int* minY, int* maxX, int* maxY) {
    *minX = *minY = 9999999;
    *maxX = *maxY = -1;
    for (int i = 0; i < 4; i++) {
        int x, y;
        RotatePoint(corners[i].x, corners[i].y, (double)angle, &x, &y);
        if (x < *minX) {
            *minX = x;
        }
        if (y < *minY) {
            *minY = y;
        }
        if (x > *maxX) {
            *maxX = x;
        }
        if (y > *maxY) {
            *maxY = y;
        }
    }
}

static void ExtentCorners(int width, int height, POINT corners[4]) {
    corners[0].x = 0;
    corners[0].y = 0;
    corners[1].x = width - 1;
    corners[1].y = 0;
    corners[2].x = width - 1;
    corners[2].y = height - 1;
    corners[3].x = 0;
    corners[3].y = height - 1;
}

void DrawRotatedText(HDC dc, int fontHeight, int bold, int italic, const char* text,
                     COLORREF textColour, const char* faceName, int angle) {
    int width, height;
    if (!MeasureText(dc, fontHeight, bold, italic, text, faceName, &width, &height)) {
        return;
    }
    POINT corners[4];
    ExtentCorners(width, height, corners);
    int minX, minY, maxX, maxY;
    RotatedBounds(corners, angle, &minX, &minY, &maxX, &maxY);

    LOGFONTA description;
    BuildTextFont(&description, fontHeight, bold, italic, faceName, -10 * angle);
    HFONT font = CreateFontIndirectA(&description);
    if (font == NULL) {
        return;
    }
    int oldMode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, font);
    COLORREF oldColour = SetTextColor(dc, textColour);
    TextOutA(dc, -minX, -minY, text, (int)strlen(text));
    SetTextColor(dc, oldColour);
    SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
    DeleteObject(font);
}

HBITMAP CreateTopDownDib(HDC dc, int width, int height, int bitCount, void** bits) {
    BITMAPINFO description;
    memset(&description, 0, sizeof(description));
    description.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    description.bmiHeader.biWidth = width;
    description.bmiHeader.biHeight = -height;
    description.bmiHeader.biPlanes = 1;
    description.bmiHeader.biBitCount = (WORD)bitCount;
    description.bmiHeader.biCompression = BI_RGB;
    *bits = NULL;
    return CreateDIBSection(dc, &description, DIB_RGB_COLORS, bits, NULL, 0);
}

int CreateTextSurface(HWND window, int width, int height, TextSurface* surface,
                      COLORREF backColour) {
    HDC windowDC = GetDC(window);
    surface->memDC = CreateCompatibleDC(windowDC);
    if (surface->memDC == NULL) {
        ReleaseDC(window, windowDC);
        return 0;
    }
    surface->bitmap = CreateTopDownDib(windowDC, width, height, 24, &surface->bits);
    if (surface->bitmap == NULL) {
        DeleteDC(surface->memDC);
        ReleaseDC(window, windowDC);
        return 0;
    }
    ReleaseDC(window, windowDC);
    surface->oldBitmap = SelectObject(surface->memDC, surface->bitmap);

    /* An unfilled surface would read as solid ink, so no brush means no surface. */
    HBRUSH brush = CreateSolidBrush(backColour);
    if (brush == NULL) {
        ReleaseTextSurface(surface);
        return 0;
    }
    RECT area;
    SetRect(&area, 0, 0, width + 1, height + 1);
    FillRect(surface->memDC, &area, brush);
    DeleteObject(brush);
    return 1;
}

void ReleaseTextSurface(TextSurface* surface) {
    SelectObject(surface->memDC, surface->oldBitmap);
    DeleteObject(surface->bitmap);
    DeleteDC(surface->memDC);
}

PackedDib* RenderTextDib(HWND window, int fontHeight, int bold, int italic, const char* text,
                         COLORREF textColour, const char* faceName, int angle,
                         COLORREF backColour) {
    HDC dc = GetDC(window);
    int width, height;
    int measured = MeasureText(dc, fontHeight, bold, italic, text, faceName, &width, &height);
    ReleaseDC(window, dc);
    /* An empty text has no size and so no raster. */
    if (!measured) {
        return NULL;
    }
    POINT corners[4];
    ExtentCorners(width, height, corners);
    int minX, minY, maxX, maxY;
    RotatedBounds(corners, angle, &minX, &minY, &maxX, &maxY);
    int boxWidth = maxX - minX + 1;
    int boxHeight = maxY - minY + 1;

    TextSurface surface;
    if (!CreateTextSurface(window, boxWidth, boxHeight, &surface, backColour)) {
        MessageBoxA(window, "0", "test", MB_OK);
        return NULL;
    }
    DrawRotatedText(surface.memDC, fontHeight, bold, italic, text, textColour, faceName, angle);
    /* The pixels are read directly: let GDI finish its drawing first. */
    GdiFlush();

    PackedDib* raster = DibCreate(boxWidth, boxHeight, 24);
    PixelRow* row = (PixelRow*)GlobalAllocLocked(3LL * boxWidth + 100);
    if (raster == NULL || row == NULL) {
        GlobalFreeLocked(row);
        GlobalFreeLocked(raster);
        ReleaseTextSurface(&surface);
        return NULL;
    }
    long long stride = DibStride(boxWidth, 24);
    const unsigned char* bits = (const unsigned char*)surface.bits;
    for (int j = 0; j < boxHeight; j++) {
        memcpy(row, bits + j * stride, 3 * (size_t)boxWidth);
        DibPutRow(raster, j, 0, boxWidth - 1, row);
    }
    GlobalFreeLocked(row);
    ReleaseTextSurface(&surface);
    return raster;
}

void BlendLabelRaster(PackedDib* image, const PackedDib* raster, int x, int y, int width,
                      int height, int red, int green, int blue) {
    int rasterWidth = 0, rasterHeight = 0, bitCount = 0;
    DibGetInfo(raster, &rasterWidth, &rasterHeight, &bitCount);
    int offX = (width - rasterWidth) / 2;
    int offY = (height - rasterHeight) / 2;
    for (int j = 0; j < rasterHeight; j++) {
        for (int i = 0; i < rasterWidth; i++) {
            /* The red byte alone is the share of the old pixel that stays. */
            int c = 0, unusedGreen = 0, unusedBlue = 0;
            DibGetPixel(raster, i, j, &c, &unusedGreen, &unusedBlue);
            int tx = x + offX + i;
            int ty = y + offY + j;
            int r, g, b;
            if (!DibGetPixel(image, tx, ty, &r, &g, &b)) {
                continue;
            }
            DibSetPixel(image, tx, ty, (red * (255 - c) + c * r) / 255,
                        (green * (255 - c) + c * g) / 255, (blue * (255 - c) + c * b) / 255);
        }
    }
}

void DrawLabel(HWND window, PackedDib* image, const char* text, int x, int y, int width, int height,
               int red, int green, int blue, int fontHeight) {
    PackedDib* raster = RenderTextDib(window, fontHeight, 0, 0, text, 0, NULL, 0, 0xFFFFFF);
    if (raster == NULL) {
        return;
    }
    BlendLabelRaster(image, raster, x, y, width, height, red, green, blue);
    GlobalFreeLocked(raster);
}
