/*
 * Paints the same picture as the module's render by slow, direct steps, so that tests can compare
 * the two byte for byte. PlainRender loads the settings, draws the chart area, then the title band
 * and the legend band on top. Each label is rendered black on white into its own raster, whose red
 * byte then says how much of the image to keep. BioSettings is shared with the module and is
 * overwritten by PlainRender and RandomSettings.
 */
#include "plain_forms.h"

#include <math.h>
#include <string.h>

#include "chart/bands.h"
#include "chart/chart.h"
#include "image/crt_math.h"
#include "image/draw.h"
#include "settings/settings.h"
#include "text/text.h"
#include "stepped_drawing.h"

void PlainBlend(PackedDib* image, const PackedDib* raster, int x, int y, int width, int height,
                int red, int green, int blue) {
    int rasterWidth = 0, rasterHeight = 0, bitCount = 0;
    DibGetInfo(raster, &rasterWidth, &rasterHeight, &bitCount);
    // Centres the raster in the box. A raster wider than its box gives a negative offset and
    // spills over on both sides: (100 - 103) / 2 is -1.
    int offX = (width - rasterWidth) / 2;
    int offY = (height - rasterHeight) / 2;
    for (int j = 0; j < rasterHeight; j++) {
        for (int i = 0; i < rasterWidth; i++) {
            int c = 0, unusedGreen = 0, unusedBlue = 0;
            DibGetPixel(raster, i, j, &c, &unusedGreen, &unusedBlue);
            int tx = x + offX + i;
            int ty = y + offY + j;
            int r, g, b;
            // Pixels that fall outside the image are skipped, so a label may hang over an edge.
            if (!DibGetPixel(image, tx, ty, &r, &g, &b)) {
                continue;
            }
            // The byte c is the weight of the old pixel: 255 keeps it and 0 replaces it with the
            // colour. For c = 100, red 255 over an old red of 0 gives 255 * 155 / 255 = 155.
            DibSetPixel(image, tx, ty, (red * (255 - c) + c * r) / 255,
                        (green * (255 - c) + c * g) / 255, (blue * (255 - c) + c * b) / 255);
        }
    }
}

// Returns a raster the caller must free with GlobalFreeLocked, or null when measuring, creating
// the surface or creating the raster fails.
PackedDib* PlainRenderTextDib(HWND window, int fontHeight, int bold, int italic, const char* text,
                              COLORREF textColour, const char* faceName, int angle,
                              COLORREF backColour) {
    HDC dc = GetDC(window);
    int width, height;
    int measured = MeasureText(dc, fontHeight, bold, italic, text, faceName, &width, &height);
    ReleaseDC(window, dc);
    if (!measured) {
        return nullptr;
    }
    // The corners are the outermost pixels, not the edges past them, hence the - 1 here and the +
    // 1 when the box size is taken from the bounds.
    POINT corners[4] = {{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}};
    int minX, minY, maxX, maxY;
    RotatedBounds(corners, angle, &minX, &minY, &maxX, &maxY);
    int boxWidth = maxX - minX + 1, boxHeight = maxY - minY + 1;
    TextSurface surface;
    if (!CreateTextSurface(window, boxWidth, boxHeight, &surface, backColour)) {
        return nullptr;
    }
    DrawRotatedText(surface.memDC, fontHeight, bold, italic, text, textColour, faceName, angle);
    // GDI may batch its drawing, so it must be flushed before the surface's bits are read
    // directly.
    GdiFlush();
    PackedDib* raster = DibCreate(boxWidth, boxHeight, 24);
    std::vector<unsigned char> row((size_t)boxWidth * 3 + 100);
    long long stride = DibStride(boxWidth, 24);
    // A failed raster skips the copy but still reaches the release of the surface.
    for (int j = 0; raster != nullptr && j < boxHeight; j++) {
        memcpy(row.data(), (const unsigned char*)surface.bits + j * stride, (size_t)boxWidth * 3);
        DibPutRow(raster, j, 0, boxWidth - 1, row.data());
    }
    ReleaseTextSurface(&surface);
    return raster;
}

void PlainDrawLabel(HWND window, PackedDib* image, const char* text, int x, int y, int width,
                    int height, int red, int green, int blue, int fontHeight) {
    PackedDib* raster = PlainRenderTextDib(window, fontHeight, 0, 0, text, 0, nullptr, 0, 0xFFFFFF);
    if (raster == nullptr) {
        return;
    }
    PlainBlend(image, raster, x, y, width, height, red, green, blue);
    GlobalFreeLocked(raster);
}

int PlainRender(HWND window, PackedDib* image, const char* directory) {
    LoadSettings(directory);
    int width = 0, height = 0, bitCount = 0;
    DibGetInfo(image, &width, &height, &bitCount);
    if (bitCount != 24) {
        return 0;
    }
    // At 600x400, b is 40 and s is 100: the title band is rows 0 to 39, the legend band rows 40 to
    // 79, and the chart takes the 320 rows from row 80.
    int b = height / 10, s = width / 6;
    BioSettings.bandHeight = b;
    SteppedChartArea(image, 2 * b, height - 2 * b);

    std::vector<unsigned char> row((size_t)width * 3 + 100);
    BuildFontCatalogue(window);
    FillPixelRow(row.data(), width, 128, 128, 255);
    for (int y = 0; y < b; y++) {
        DibPutRow(image, y, 0, width - 1, row.data());
    }
    BandTexts texts;
    BuildBandTexts(&texts);
    PlainDrawLabel(window, image, texts.title, 0, 2, width, b / 2, 255, 255, 255, b / 4);
    PlainDrawLabel(window, image, texts.birthLine, 0, b / 2 + 4, width, b / 2, 255, 255, 255,
                   b / 4);
    FillPixelRow(row.data(), width, 64, 64, 64);
    for (int y = b; y < 2 * b; y++) {
        DibPutRow(image, y, 0, width - 1, row.data());
    }
    // Each legend entry is two units of s wide: the curve's colour bar in the left one, its label
    // in the right. At 600x400 the first frame spans columns 4 to 196 and the first bar columns 4
    // to 96 of row 60.
    for (int k = 0; k < 3; k++) {
        DibDrawFrame(image, 2 * k * s + 4, b + 4, 2 * k * s + 2 * s - 4, 2 * b - 4, 255, 255, 255);
    }
    for (int k = 0; k < 3; k++) {
        FillPixelRow(row.data(), s, ChartCurves[k].red, ChartCurves[k].green, ChartCurves[k].blue);
        DibPutRow(image, 3 * b / 2, 2 * k * s + 4, 2 * k * s + s - 4, row.data());
        PlainDrawLabel(window, image, texts.legend[k], (2 * k + 1) * s, b, s, b, 255, 255, 255,
                       b / 3);
    }
    FreeFontCatalogue();
    return 1;
}

// The order of the draws is part of every seeded case, so adding or moving one changes all the
// cases that follow. Fields not set here keep their values.
void RandomSettings(TestRandom* random) {
    BioSettings.birthYear = random->Range(1, 3000);
    BioSettings.birthMonth = random->Range(-2, 14);
    BioSettings.birthDay = random->Range(-5, 40);
    BioSettings.viewYear = random->Range(1, 3000);
    BioSettings.viewMonth = random->Range(-2, 14);
    BioSettings.backRed = random->Range(-300, 300);
    BioSettings.backGreen = random->Range(0, 255);
    BioSettings.backBlue = random->Range(0, 255);
}

std::string AreaCaseName(int n, int width, int height, int top, int rows) {
    return "case " + std::to_string(n) + ": " + std::to_string(width) + "x" +
           std::to_string(height) + ", area " + std::to_string(top) + "+" + std::to_string(rows);
}
