#include <windows.h>
#include <emmintrin.h>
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

/* The extent of the text and one trailing space in a font already made. */
static int ExtentWithFont(HDC dc, HFONT font, const char* text, int* width, int* height) {
    HGDIOBJ oldFont = SelectObject(dc, font);
    char padded[256];
    int length = snprintf(padded, sizeof(padded), "%s ", text);
    if (length > (int)sizeof(padded) - 1) {
        length = (int)sizeof(padded) - 1;
    }
    SIZE extent;
    BOOL measured = GetTextExtentPoint32A(dc, padded, length, &extent);
    SelectObject(dc, oldFont);
    if (!measured) {
        return 0;
    }
    *width = extent.cx;
    *height = extent.cy;
    return 1;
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
    int measured = ExtentWithFont(dc, font, text, width, height);
    DeleteObject(font);
    return measured;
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

/* The text, transparent, in a font already made, reference point at (x, y). */
static void TextOutWithFont(HDC dc, HFONT font, const char* text, int length, COLORREF textColour,
                            int x, int y) {
    int oldMode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, font);
    COLORREF oldColour = SetTextColor(dc, textColour);
    TextOutA(dc, x, y, text, length);
    SetTextColor(dc, oldColour);
    SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
}

/* The turned font's text with the reference point at (x, y). */
static void DrawTextAt(HDC dc, int fontHeight, int bold, int italic, const char* text,
                       COLORREF textColour, const char* faceName, int angle, int x, int y) {
    LOGFONTA description;
    BuildTextFont(&description, fontHeight, bold, italic, faceName, -10 * angle);
    HFONT font = CreateFontIndirectA(&description);
    if (font == NULL) {
        return;
    }
    TextOutWithFont(dc, font, text, (int)strlen(text), textColour, x, y);
    DeleteObject(font);
}

/* The raster box of a measured extent turned by the angle, and the reference
   point that puts the turned text's top left corner at the box's. */
static void TextBox(int width, int height, int angle, int* boxWidth, int* boxHeight, int* originX,
                    int* originY) {
    POINT corners[4];
    ExtentCorners(width, height, corners);
    int minX, minY, maxX, maxY;
    RotatedBounds(corners, angle, &minX, &minY, &maxX, &maxY);
    *boxWidth = maxX - minX + 1;
    *boxHeight = maxY - minY + 1;
    *originX = -minX;
    *originY = -minY;
}

void DrawRotatedText(HDC dc, int fontHeight, int bold, int italic, const char* text,
                     COLORREF textColour, const char* faceName, int angle) {
    int width, height;
    if (!MeasureText(dc, fontHeight, bold, italic, text, faceName, &width, &height)) {
        return;
    }
    int boxWidth, boxHeight, originX, originY;
    TextBox(width, height, angle, &boxWidth, &boxHeight, &originX, &originY);
    DrawTextAt(dc, fontHeight, bold, italic, text, textColour, faceName, angle, originX, originY);
}

HBITMAP CreateTopDownDib(HDC dc, int width, int height, int bitCount, void** bits) {
    BITMAPINFO description;
    memset(&description, 0, sizeof(description));
    DibFillHeader(&description.bmiHeader, width, -height, bitCount);
    *bits = NULL;
    return CreateDIBSection(dc, &description, DIB_RGB_COLORS, bits, NULL, 0);
}

/* Fills a surface's rows with its background colour; 0 when no brush can be
   made. */
static int FillTextSurface(HDC memDC, int width, int height, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (brush == NULL) {
        return 0;
    }
    RECT area;
    SetRect(&area, 0, 0, width + 1, height + 1);
    FillRect(memDC, &area, brush);
    DeleteObject(brush);
    return 1;
}

/* A surface compatible with a device context the caller holds, its pixels
   as the system made them. */
static int MakeBareSurface(HDC windowDC, int width, int height, TextSurface* surface) {
    surface->memDC = CreateCompatibleDC(windowDC);
    if (surface->memDC == NULL) {
        return 0;
    }
    surface->bitmap = CreateTopDownDib(windowDC, width, height, 24, &surface->bits);
    if (surface->bitmap == NULL) {
        DeleteDC(surface->memDC);
        return 0;
    }
    surface->oldBitmap = SelectObject(surface->memDC, surface->bitmap);
    return 1;
}

static int MakeTextSurface(HDC windowDC, int width, int height, TextSurface* surface,
                           COLORREF backColour) {
    if (!MakeBareSurface(windowDC, width, height, surface)) {
        return 0;
    }
    /* An unfilled surface would read as solid ink, so no brush means no surface. */
    if (!FillTextSurface(surface->memDC, width, height, backColour)) {
        ReleaseTextSurface(surface);
        return 0;
    }
    return 1;
}

int CreateTextSurface(HWND window, int width, int height, TextSurface* surface,
                      COLORREF backColour) {
    HDC windowDC = GetDC(window);
    int made = MakeTextSurface(windowDC, width, height, surface, backColour);
    ReleaseDC(window, windowDC);
    return made;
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
    int boxWidth, boxHeight, originX, originY;
    TextBox(width, height, angle, &boxWidth, &boxHeight, &originX, &originY);

    TextSurface surface;
    if (!CreateTextSurface(window, boxWidth, boxHeight, &surface, backColour)) {
        MessageBoxA(window, "0", "test", MB_OK);
        return NULL;
    }
    /* The same font and text measure the same on the surface, so the extent
       taken on the window places the text. */
    DrawTextAt(surface.memDC, fontHeight, bold, italic, text, textColour, faceName, angle, originX,
               originY);
    /* The pixels are read directly: let GDI finish its drawing first. */
    GdiFlush();

    PackedDib* raster = DibCreate(boxWidth, boxHeight, 24);
    if (raster != NULL) {
        /* Surface rows are raster rows in top-down order, stored straight from
           the section's bits. */
        long long stride = DibStride(boxWidth, 24);
        const unsigned char* bits = (const unsigned char*)surface.bits;
        for (int j = 0; j < boxHeight; j++) {
            DibPutRow(raster, j, 0, boxWidth - 1, bits + j * stride);
        }
    }
    ReleaseTextSurface(&surface);
    return raster;
}

/* The longest label whose characters are picked by where their ink falls,
   and the pixels added around each character's ink for that. */
enum { LABEL_RUN_LIMIT = 256, LABEL_INK_MARGIN = 2 };

/* The most a label's surface holds at once (in bytes of rows). */
enum { LABEL_SLICE_BYTES = 1024 * 1024 };

/* Sixteen pixels taken together: three 16-byte vectors, one period of the
   colour's bytes. */
enum { BLEND_GROUP_PIXELS = 16, BLEND_GROUP_BYTES = 3 * BLEND_GROUP_PIXELS };

/* One byte of the mix for 16-bit lanes: (colour * (255 - c) + c * old) / 255.
   The sum is at most 255 * 255, and (x + 1 + (x >> 8)) >> 8 is x / 255 for
   every x up to 65534, so the lanes give the division's exact quotient. */
static __m128i MixLanes(__m128i colour, __m128i coverage, __m128i old) {
    __m128i all = _mm_set1_epi16(255);
    __m128i x = _mm_add_epi16(_mm_mullo_epi16(colour, _mm_sub_epi16(all, coverage)),
                              _mm_mullo_epi16(coverage, old));
    x = _mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8));
    return _mm_srli_epi16(x, 8);
}

static __m128i MixBytes(__m128i colour, __m128i coverage, __m128i old) {
    __m128i zero = _mm_setzero_si128();
    __m128i low = MixLanes(_mm_unpacklo_epi8(colour, zero), _mm_unpacklo_epi8(coverage, zero),
                           _mm_unpacklo_epi8(old, zero));
    __m128i high = MixLanes(_mm_unpackhi_epi8(colour, zero), _mm_unpackhi_epi8(coverage, zero),
                            _mm_unpackhi_epi8(old, zero));
    return _mm_packus_epi16(low, high);
}

/* The red bytes of a group's three vectors: in vector k, the bytes whose
   place in the group leaves 2 when divided by 3. */
static __m128i RedBytes(__m128i bytes, int k) {
    static const unsigned char masks[3][16] = {
        {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0},
        {0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0},
        {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255},
    };
    return _mm_and_si128(bytes, _mm_loadu_si128((const __m128i*)masks[k]));
}

/* Each pixel's red byte given to its blue and green bytes, the one or two
   bytes before it; a pixel whose red byte opens the next vector takes it
   from there. */
static __m128i SpreadRed(__m128i red, __m128i nextRed) {
    __m128i spread =
        _mm_or_si128(red, _mm_or_si128(_mm_srli_si128(red, 1), _mm_srli_si128(red, 2)));
    return _mm_or_si128(spread,
                        _mm_or_si128(_mm_slli_si128(nextRed, 14), _mm_slli_si128(nextRed, 15)));
}

/* Sixteen pixels of ink mixed into the target: each pixel's red byte of
   coverage given to its three bytes, then the mix of every byte at once (at
   255 the byte stays, at 0 it takes the colour, as the pixel rule says). */
static void BlendGroup(unsigned char* target, __m128i a, __m128i b, __m128i c,
                       const __m128i colour[3]) {
    __m128i red[3] = {RedBytes(a, 0), RedBytes(b, 1), RedBytes(c, 2)};
    __m128i coverage[3] = {SpreadRed(red[0], red[1]), SpreadRed(red[1], red[2]),
                           SpreadRed(red[2], _mm_setzero_si128())};
    for (int k = 0; k < 3; k++) {
        __m128i old = _mm_loadu_si128((const __m128i*)(target + 16 * k));
        _mm_storeu_si128((__m128i*)(target + 16 * k), MixBytes(colour[k], coverage[k], old));
    }
}

void BlendCoverage(PackedDib* image, const unsigned char* topRow, long long stride, int width,
                   int height, long long left, long long top, int red, int green, int blue) {
    int imageWidth = 0, imageHeight = 0, bitCount = 0;
    DibGetInfo(image, &imageWidth, &imageHeight, &bitCount);
    if (image == NULL || topRow == NULL || width <= 0 || height <= 0) {
        return;
    }
    /* The columns and rows of the coverage that land in the image, found
       once instead of per pixel. */
    long long firstColumn = left < 0 ? -left : 0;
    long long endColumn =
        (long long)imageWidth - left < width ? (long long)imageWidth - left : width;
    long long firstRow = top < 0 ? -top : 0;
    long long endRow =
        (long long)imageHeight - top < height ? (long long)imageHeight - top : height;
    if (firstColumn >= endColumn || firstRow >= endRow) {
        return;
    }
    long long imageStride = DibStride(imageWidth, 24);
    unsigned char* imageTop =
        (unsigned char*)image + DIB_HEADER_SIZE + ((long long)imageHeight - 1) * imageStride;
    /* Each row's span is at most the coverage width, so it fits an int. */
    int spanBytes = (int)(endColumn - firstColumn) * 3;
    unsigned char fullRun[BLEND_GROUP_BYTES];
    FillPixelRow(fullRun, BLEND_GROUP_PIXELS, red, green, blue);
    __m128i full[3];
    for (int k = 0; k < 3; k++) {
        full[k] = _mm_loadu_si128((const __m128i*)(fullRun + 16 * k));
    }
    /* The lanes hold the colour's bytes: a channel outside 0 to 255 mixes
       by the pixel rule alone, whose sums use its whole value. */
    int grouped = red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255;
    int groupBytes = grouped ? BLEND_GROUP_BYTES : spanBytes + 1;
    __m128i ones = _mm_set1_epi8((char)0xFF), zero = _mm_setzero_si128();
    for (long long j = firstRow; j < endRow; j++) {
        const unsigned char* source = topRow + j * stride + 3 * firstColumn;
        const unsigned char* sourceEnd = source + spanBytes;
        unsigned char* target = imageTop - (top + j) * imageStride + 3 * (left + firstColumn);
        for (; sourceEnd - source >= groupBytes;
             source += BLEND_GROUP_BYTES, target += BLEND_GROUP_BYTES) {
            __m128i a = _mm_loadu_si128((const __m128i*)source);
            __m128i b = _mm_loadu_si128((const __m128i*)(source + 16));
            __m128i c = _mm_loadu_si128((const __m128i*)(source + 32));
            /* Most of a text raster is background: sixteen pixels whose bytes
               are all 255 have coverage 255 and leave the image as it is. */
            __m128i both = _mm_and_si128(_mm_and_si128(a, b), c);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(both, ones)) == 0xFFFF) {
                continue;
            }
            /* And sixteen of solid ink (all bytes 0) take the full colour. */
            __m128i any = _mm_or_si128(_mm_or_si128(a, b), c);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) {
                for (int k = 0; k < 3; k++) {
                    _mm_storeu_si128((__m128i*)(target + 16 * k), full[k]);
                }
                continue;
            }
            BlendGroup(target, a, b, c, full);
        }
        for (; source < sourceEnd; source += 3, target += 3) {
            /* The red byte alone is the share of the old pixel that stays:
               all of it at 255, none of it at 0. */
            int c = source[2];
            if (c == 0) {
                memcpy(target, fullRun, 3);
            } else if (c != 255) {
                target[0] = (unsigned char)((blue * (255 - c) + c * target[0]) / 255);
                target[1] = (unsigned char)((green * (255 - c) + c * target[1]) / 255);
                target[2] = (unsigned char)((red * (255 - c) + c * target[2]) / 255);
            }
        }
    }
}

void BlendLabelRaster(PackedDib* image, const PackedDib* raster, int x, int y, int width,
                      int height, int red, int green, int blue) {
    int rasterWidth = 0, rasterHeight = 0, bitCount = 0;
    DibGetInfo(raster, &rasterWidth, &rasterHeight, &bitCount);
    if (raster == NULL || rasterWidth <= 0 || rasterHeight <= 0) {
        return;
    }
    long long offX = ((long long)width - rasterWidth) / 2;
    long long offY = ((long long)height - rasterHeight) / 2;
    /* Raster rows are stored bottom-up: walk them from the top backwards. */
    long long stride = DibStride(rasterWidth, 24);
    const unsigned char* topRow =
        (const unsigned char*)raster + DIB_HEADER_SIZE + (rasterHeight - 1LL) * stride;
    BlendCoverage(image, topRow, -stride, rasterWidth, rasterHeight, x + offX, y + offY, red, green,
                  blue);
}

/* The characters of an upright text whose ink can reach columns from
   visibleLeft to visibleRight - 1 of its raster: the run from *first, *count
   long, and the advance before it. Characters left out would only make glyphs
   the image never shows (the system renders a glyph whole even when only a
   column of it lands). Without the character metrics, or for text other than
   single-byte ASCII, the whole text is kept. */
static void VisibleRun(HDC dc, HFONT font, const char* text, int length, long long visibleLeft,
                       long long visibleRight, int* first, int* count, int* advanceBefore) {
    *first = 0;
    *count = length;
    *advanceBefore = 0;
    if (length > LABEL_RUN_LIMIT) {
        return;
    }
    for (int i = 0; i < length; i++) {
        if ((unsigned char)text[i] >= 0x80) {
            return;
        }
    }
    int extents[LABEL_RUN_LIMIT];
    ABC widths[LABEL_RUN_LIMIT];
    SIZE whole;
    HGDIOBJ oldFont = SelectObject(dc, font);
    int known = GetTextExtentExPointA(dc, text, length, 0, NULL, extents, &whole);
    for (int i = 0; known && i < length; i++) {
        known = GetCharABCWidthsA(dc, (unsigned char)text[i], (unsigned char)text[i], &widths[i]);
    }
    SelectObject(dc, oldFont);
    if (!known) {
        return;
    }
    int firstKept = -1, lastKept = -1;
    for (int i = 0; i < length; i++) {
        long long start = i > 0 ? extents[i - 1] : 0;
        /* The black box, widened by a margin for rounding in the glyph's
           rendering. */
        long long inkLeft = start + widths[i].abcA - LABEL_INK_MARGIN;
        long long inkRight = start + widths[i].abcA + (long long)widths[i].abcB + LABEL_INK_MARGIN;
        if (inkRight > visibleLeft && inkLeft < visibleRight) {
            firstKept = firstKept < 0 ? i : firstKept;
            lastKept = i;
        }
    }
    if (firstKept < 0) {
        *count = 0;
        return;
    }
    *first = firstKept;
    *count = lastKept - firstKept + 1;
    *advanceBefore = firstKept > 0 ? extents[firstKept - 1] : 0;
}

/* The labels laid out by BeginLabels, their fonts held until EndLabels. */
struct LabelLayout {
    LabelRequest request;
    HFONT font;
    int ownsFont; /* made for this label, deleted with it */
    int lands;
    long long cropLeft, cropTop;
    int cropWidth, cropHeight, sliceRows;
    int textX, textY; /* the reference point on the crop's first slice */
    int runFirst, runCount;
};

static LabelLayout labelLayouts[LABEL_SET_LIMIT];
static int labelLayoutCount;
/* One surface for all labels of the set, made when the first label that
   lands is drawn, at the largest crop and slice of them all. */
static TextSurface labelSurface;
static int labelSurfaceMade, labelSurfaceWidth, labelSurfaceRows;

/* The label's font, its measured box placed in the rectangle, and the part
   of it that lands in the image. */
static void LayoutLabel(HDC dc, PackedDib* image, const LabelRequest* request,
                        LabelLayout* layout) {
    memset(layout, 0, sizeof(*layout));
    layout->request = *request;
    if (request->text == NULL || request->text[0] == '\0') {
        return;
    }
    /* Upright, the measuring font and the drawing font are one description:
       one font serves both, and the text is measured once. */
    LOGFONTA description;
    BuildTextFont(&description, request->fontHeight, 0, 0, NULL, 0);
    /* Labels of one height share the font of the first of them: one
       description makes one font. */
    for (const LabelLayout* other = labelLayouts; other < layout; other++) {
        if (other->ownsFont && other->request.fontHeight == request->fontHeight) {
            layout->font = other->font;
        }
    }
    if (layout->font == NULL) {
        layout->font = CreateFontIndirectA(&description);
        layout->ownsFont = layout->font != NULL;
    }
    if (layout->font == NULL) {
        return;
    }
    int imageWidth = 0, imageHeight = 0, bitCount = 0;
    DibGetInfo(image, &imageWidth, &imageHeight, &bitCount);
    int textWidth = 0, textHeight = 0;
    int measured = ExtentWithFont(dc, layout->font, request->text, &textWidth, &textHeight);
    int boxWidth, boxHeight, originX, originY;
    TextBox(textWidth, textHeight, 0, &boxWidth, &boxHeight, &originX, &originY);
    long long left = request->x + ((long long)request->width - boxWidth) / 2;
    long long top = request->y + ((long long)request->height - boxHeight) / 2;

    /* Only the part of the raster that lands in the image is made: a label
       far larger than the image (a tall, narrow one) costs no more than the
       pixels it can reach. */
    long long cropLeft = left > 0 ? left : 0;
    long long cropTop = top > 0 ? top : 0;
    long long cropRight = left + boxWidth < imageWidth ? left + boxWidth : imageWidth;
    long long cropBottom = top + boxHeight < imageHeight ? top + boxHeight : imageHeight;
    layout->lands = measured && image != NULL && cropLeft < cropRight && cropTop < cropBottom;
    if (!layout->lands) {
        return;
    }
    layout->cropLeft = cropLeft;
    layout->cropTop = cropTop;
    layout->cropWidth = (int)(cropRight - cropLeft);
    layout->cropHeight = (int)(cropBottom - cropTop);
    /* The raster is made in slices of rows on one small surface that stays
       in the cache between drawing and blending: a fresh surface as large as
       a big label would cost more in first touches of its memory than the
       blend itself. */
    long long stride = DibStride(layout->cropWidth, 24);
    long long sliceRows = stride > 0 ? LABEL_SLICE_BYTES / stride : 1;
    sliceRows = sliceRows < 1 ? 1 : sliceRows > layout->cropHeight ? layout->cropHeight : sliceRows;
    layout->sliceRows = (int)sliceRows;
    /* A label cut by the image's sides draws only the characters that can
       reach its visible columns, at the places the whole text gives them. */
    int runFirst = 0, runCount = (int)strlen(request->text), runAdvance = 0;
    if (cropLeft > left || cropRight < left + boxWidth) {
        VisibleRun(dc, layout->font, request->text, runCount, cropLeft - left, cropRight - left,
                   &runFirst, &runCount, &runAdvance);
    }
    layout->runFirst = runFirst;
    layout->runCount = runCount;
    layout->textX = (int)(originX + runAdvance - (cropLeft - left));
    layout->textY = (int)(originY - (cropTop - top));
}

void BeginLabels(HWND window, PackedDib* image, const LabelRequest* labels, int count) {
    labelLayoutCount = count < LABEL_SET_LIMIT ? count : LABEL_SET_LIMIT;
    labelSurfaceMade = 0;
    labelSurfaceWidth = 0;
    labelSurfaceRows = 0;
    HDC dc = GetDC(window);
    for (int i = 0; i < labelLayoutCount; i++) {
        LabelLayout* layout = &labelLayouts[i];
        LayoutLabel(dc, image, &labels[i], layout);
        if (layout->lands) {
            labelSurfaceWidth =
                layout->cropWidth > labelSurfaceWidth ? layout->cropWidth : labelSurfaceWidth;
            labelSurfaceRows =
                layout->sliceRows > labelSurfaceRows ? layout->sliceRows : labelSurfaceRows;
        }
    }
    ReleaseDC(window, dc);
}

/* The set's surface, made on first need and left unfilled: every label
   whitens the part it uses before drawing. A label that finds none shows the
   box (as each label did when it made its own) and the next one tries again. */
static int HaveLabelSurface(HWND window) {
    if (!labelSurfaceMade) {
        HDC dc = GetDC(window);
        labelSurfaceMade = MakeBareSurface(dc, labelSurfaceWidth, labelSurfaceRows, &labelSurface);
        ReleaseDC(window, dc);
        if (!labelSurfaceMade) {
            MessageBoxA(window, "0", "test", MB_OK);
            return 0;
        }
    }
    return 1;
}

/* The first `columns` pixels of the surface's first `rows` rows made white,
   the bytes a label's blend reads: written directly (white is every byte
   255), after GdiFlush has finished the last drawing into them. */
static void WhitenLabelRows(int columns, int rows) {
    long long stride = DibStride(labelSurfaceWidth, 24);
    unsigned char* row = (unsigned char*)labelSurface.bits;
    /* Rows as wide as the surface are one block, pad bytes and all (nothing
       reads those): a tall label of one column would otherwise take a call
       per row. */
    if (columns == labelSurfaceWidth) {
        memset(row, 0xFF, (size_t)(stride * rows));
        return;
    }
    for (int j = 0; j < rows; j++, row += stride) {
        memset(row, 0xFF, (size_t)columns * 3);
    }
}

void DrawLabelOfSet(HWND window, PackedDib* image, int index) {
    if (index < 0 || index >= labelLayoutCount || !labelLayouts[index].lands) {
        return;
    }
    const LabelLayout* layout = &labelLayouts[index];
    if (!HaveLabelSurface(window)) {
        return;
    }
    const LabelRequest* request = &layout->request;
    long long stride = DibStride(labelSurfaceWidth, 24);
    /* The surface has the rows of the tallest slice of the set: a label
       takes as many at once, so a wide one is drawn in fewer slices than its
       own bound gives. */
    int sliceRows = layout->cropHeight < labelSurfaceRows ? layout->cropHeight : labelSurfaceRows;
    for (int sliceTop = 0; sliceTop < layout->cropHeight; sliceTop += sliceRows) {
        int rows =
            layout->cropHeight - sliceTop < sliceRows ? layout->cropHeight - sliceTop : sliceRows;
        /* Only the rows and columns the blend reads: ink the last label (or
           slice) left elsewhere is never read. */
        WhitenLabelRows(layout->cropWidth, rows);
        TextOutWithFont(labelSurface.memDC, layout->font, request->text + layout->runFirst,
                        layout->runCount, 0, layout->textX, layout->textY - sliceTop);
        GdiFlush();
        /* Blended straight from the section's top-down rows. */
        BlendCoverage(image, (const unsigned char*)labelSurface.bits, stride, layout->cropWidth,
                      rows, layout->cropLeft, layout->cropTop + sliceTop, request->red,
                      request->green, request->blue);
    }
}

void EndLabels(void) {
    if (labelSurfaceMade) {
        ReleaseTextSurface(&labelSurface);
        labelSurfaceMade = 0;
    }
    for (int i = labelLayoutCount - 1; i >= 0; i--) {
        if (labelLayouts[i].ownsFont) {
            DeleteObject(labelLayouts[i].font);
        }
    }
    labelLayoutCount = 0;
}

void DrawLabel(HWND window, PackedDib* image, const char* text, int x, int y, int width, int height,
               int red, int green, int blue, int fontHeight) {
    LabelRequest request = {text, x, y, width, height, red, green, blue, fontHeight};
    BeginLabels(window, image, &request, 1);
    DrawLabelOfSet(window, image, 0);
    EndLabels();
}
