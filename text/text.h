#ifndef VY_BIO_TEXT_H
#define VY_BIO_TEXT_H

#include <windows.h>

#include "../image/dib.h"

/* One installed TrueType face; records stand back to back in one block. */
struct FontEntry {
    char faceName[35];
    unsigned char pitchAndFamily;
    unsigned char charSet;
};

static_assert(sizeof(FontEntry) == 37, "font records are 37 bytes");

/* The catalogue: a locked global block of fontCapacity records, of which the
   first fontCount are valid. fontPass is 0 while enumeration counts, 1 while
   it stores. */
extern FontEntry* fontEntries;
extern int fontCount;
extern int fontPass;
extern int fontCapacity;
/* The number of faces the last build stored, which sizes the next build's
   first block; 0 before any build. */
extern int fontCountHint;

int BuildFontCatalogue(HWND window);
void FreeFontCatalogue(void);
int FontPitchAndFamily(const char* name);
int FontCharSet(const char* name);
int CALLBACK AddFontEntry(const LOGFONTA* logFont, const TEXTMETRICA* textMetric, DWORD fontType,
                          LPARAM data);

/* "ＭＳ Ｐゴシック" in code page 932, the face used when none is named. */
extern const char DEFAULT_TEXT_FACE[];

/* An off-screen top-down 24-bit surface selected into its own memory DC. */
struct TextSurface {
    HBITMAP bitmap;
    HGDIOBJ oldBitmap;
    void* bits;
    HDC memDC;
};

/* The font description for measuring (escapement 0) and drawing. */
void BuildTextFont(LOGFONTA* font, int fontHeight, int bold, int italic, const char* faceName,
                   int escapement);
/* Mixes the colour into the image where the raster, centred in the rectangle,
   is dark. */
void BlendLabelRaster(PackedDib* image, const PackedDib* raster, int x, int y, int width,
                      int height, int red, int green, int blue);
/* The same mix from coverage rows of width x height pixels whose top row
   starts at topRow, each next row stride bytes on (negative for bottom-up
   rows), with pixel (0, 0) landing on image pixel (left, top). Pixels outside
   the image are skipped. */
void BlendCoverage(PackedDib* image, const unsigned char* topRow, long long stride, int width,
                   int height, long long left, long long top, int red, int green, int blue);
/* A text centred in a rectangle and blended into the image in a colour. */
void DrawLabel(HWND window, PackedDib* image, const char* text, int x, int y, int width, int height,
               int red, int green, int blue, int fontHeight);

/* The labels of one render: laid out (fonts made, measured, cropped) by
   BeginLabels, drawn one by one in any order with the image changed between
   them, all from one text surface made at the largest of their sizes, and
   released by EndLabels. DrawLabel is a set of one. */
struct LabelRequest {
    const char* text;
    int x, y, width, height;
    int red, green, blue;
    int fontHeight;
};
enum { LABEL_SET_LIMIT = 8 };
void BeginLabels(HWND window, PackedDib* image, const LabelRequest* labels, int count);
void DrawLabelOfSet(HWND window, PackedDib* image, int index);
void EndLabels(void);
PackedDib* RenderTextDib(HWND window, int fontHeight, int bold, int italic, const char* text,
                         COLORREF textColour, const char* faceName, int angle, COLORREF backColour);
/* Extent of the text and one trailing space; 0 (sizes untouched) for an
   empty text or when the font cannot be made. */
int MeasureText(HDC dc, int fontHeight, int bold, int italic, const char* text,
                const char* faceName, int* width, int* height);
void DrawRotatedText(HDC dc, int fontHeight, int bold, int italic, const char* text,
                     COLORREF textColour, const char* faceName, int angle);
void RotatePoint(int x, int y, double angle, int* rotatedX, int* rotatedY);
void RotatedBounds(const POINT corners[4], int angle, int* minX, int* minY, int* maxX, int* maxY);
int RoundHalfAway(double value);
int CreateTextSurface(HWND window, int width, int height, TextSurface* surface,
                      COLORREF backColour);
void ReleaseTextSurface(TextSurface* surface);
HBITMAP CreateTopDownDib(HDC dc, int width, int height, int bitCount, void** bits);

#endif
