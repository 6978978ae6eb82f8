#include <math.h>
#include <string.h>

#include "chart.h"
#include "../image/crt_math.h"
#include "../image/draw.h"
#include "../settings/settings.h"

/* 6.28318 divided by each cycle length, as exact doubles (the emotional step
   is one unit in the last place below the nearest double to 6.28318 / 28). */
const ChartCurve ChartCurves[3] = {
    {23, 0x1.17bcf42db7ee8p-2, 0, 0, 255}, /* physical */
    {28, 0x1.cb91da4b1be34p-3, 0, 255, 0}, /* emotional */
    {33, 0x1.85f01e112eef6p-3, 255, 0, 0}, /* intellectual */
};

enum { GRID_LINES = 32, GRID_DAYS = 31, ZERO_LINE_GREY = 128 };

static void DrawCurve(PackedDib* image, int width, int top, int height, int phase,
                      const ChartCurve* curve, int monthLength) {
    int previousY = 0;
    for (int x = 0; x < width; x++) {
        double t = ((double)x / (double)(width - 1)) * 31.0;
        /* A one-column image gives 0 / 0: no curve. */
        if (t > monthLength || isnan(t)) {
            return;
        }
        /* Lies between top and top + height (see DrawChartArea), so it fits. */
        long long y = (long long)(-CrtSin((phase + t) * curve->step) * height * 0.5) + height / 2 +
                      (long long)top;
        if (x > 0) {
            DibDrawLine(image, x, (int)y, x - 1, previousY, curve->red, curve->green, curve->blue);
        }
        previousY = (int)y;
    }
}

void DrawChartArea(PackedDib* image, int top, int height) {
    if (image == NULL) {
        return;
    }
    int width = 0, imageHeight = 0, bitCount = 0;
    DibGetInfo(image, &width, &imageHeight, &bitCount);
    PixelRow* row = (PixelRow*)GlobalAllocLocked((long long)width * 3 + 100);
    if (row == NULL) {
        return;
    }
    /* The area's rows that exist in the image: the fills and the grid visit
       these and no others. */
    long long areaEnd = (long long)top + height;
    long long firstRow = top > 0 ? top : 0;
    long long endRow = areaEnd < imageHeight ? areaEnd : imageHeight;

    FillPixelRow(row, width, BioSettings.backRed, BioSettings.backGreen, BioSettings.backBlue);
    for (long long y = firstRow; y < endRow; y++) {
        DibPutRow(image, (int)y, 0, width - 1, row);
    }

    long long zeroRow = (long long)top + height / 2;
    if (width > 0 && zeroRow >= 0 && zeroRow < imageHeight) {
        memset(row, ZERO_LINE_GREY, (size_t)width * 3);
        DibPutRow(image, (int)zeroRow, 0, width - 1, row);
    }

    int n = DaysFromBirth(BioSettings.birthYear, BioSettings.birthMonth, BioSettings.birthDay,
                          BioSettings.viewYear, BioSettings.viewMonth);
    CyclePhaseSet phases = CyclePhases(n);

    /* Later lines win where two days share a column; the line of day 31 and
       any other past the right edge are skipped whole. */
    for (int i = 0; i < GRID_LINES; i++) {
        int x = (int)((long long)i * width / GRID_DAYS);
        if (x < 0 || x >= width) {
            continue;
        }
        int level = i % 10 == 0 ? 0 : ZERO_LINE_GREY;
        for (long long y = firstRow; y < endRow; y++) {
            DibSetPixel(image, x, (int)y, level, level, level);
        }
    }

    /* Every curve point lies between rows top and top + height (a sine times
       half the height, around the middle row). When no image row lies there,
       or the rows leave the coordinate range (a call no render makes), no
       curve pixel could land and the columns are not stepped. */
    long long curveLow = areaEnd < top ? areaEnd : top;
    long long curveHigh = areaEnd < top ? top : areaEnd;
    int curvesLand = curveHigh >= 0 && curveLow <= imageHeight - 1LL &&
                     curveLow >= -0x7FFFFFFFLL - 1 && curveHigh <= 0x7FFFFFFF;
    if (curvesLand) {
        int monthLength = MonthDays[ClampMonth(BioSettings.viewMonth)];
        const int curvePhases[3] = {phases.physical, phases.emotional, phases.intellectual};
        for (int c = 0; c < 3; c++) {
            DrawCurve(image, width, top, height, curvePhases[c], &ChartCurves[c], monthLength);
        }
    }

    GlobalFreeLocked(row);
}
