/*
 * Paints a line and the whole chart area step by step, as a reference for comparison.
 * SteppedChartArea takes dates and background colour from BioSettings and paints background,
 * centre row, 32 columns and three curves. Later layers cover earlier ones, so their order decides
 * the picture. SteppedLine joins the points of each curve.
 */
#ifndef BIO_STEPPED_DRAWING_H
#define BIO_STEPPED_DRAWING_H

#include "chart/chart.h"
#include "image/crt_math.h"
#include "image/dib.h"
#include "settings/settings.h"

#include <math.h>
#include <string.h>

#include <vector>

/* The straightforward forms of the line and of the chart area: every position
   of the line stepped, every row and column of the area visited, each pixel
   clipped on its own. The module's bounded loops must write exactly what
   these write. */
inline void SteppedLine(PackedDib* image, int x1, int y1, int x2, int y2, int red, int green,
                        int blue) {
    /* Widened first: the distance between two ints can reach 2^32 - 1. */
    long long dx = (long long)x2 - x1, dy = (long long)y2 - y1;
    int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    int sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    bool yMajor = ady > adx;
    long long major = yMajor ? ady : adx, minor = yMajor ? adx : ady;
    /* e decides when the shorter axis steps. From (0, 0) to (4, 2) it starts at 0 and the pixels
       are (0, 0), (1, 1), (2, 1) and (3, 2); the end point is left out. */
    long long e = 2 * minor - major;
    long long x = x1, y = y1;
    /* Equal ends give major 0 and draw nothing, which also keeps the inner while from running
       forever. */
    for (long long i = 0; i < major; i++) {
        if (x >= -0x7FFFFFFFLL - 1 && x <= 0x7FFFFFFF && y >= -0x7FFFFFFFLL - 1 &&
            y <= 0x7FFFFFFF) {
            DibSetPixel(image, (int)x, (int)y, red, green, blue);
        }
        while (e >= 0) {
            if (yMajor) {
                x += sx;
            } else {
                y += sy;
            }
            e -= 2 * major;
        }
        if (yMajor) {
            y += sy;
        } else {
            x += sx;
        }
        e += 2 * minor;
    }
}

inline void SteppedChartArea(PackedDib* image, int top, int height) {
    int width = 0, imageHeight = 0, bitCount = 0;
    DibGetInfo(image, &width, &imageHeight, &bitCount);
    std::vector<unsigned char> row((size_t)width * 3 + 100);
    FillPixelRow(row.data(), width, BioSettings.backRed, BioSettings.backGreen,
                 BioSettings.backBlue);
    for (int j = 0; j < height; j++) {
        DibPutRow(image, top + j, 0, width - 1, row.data());
    }
    memset(row.data(), 128, (size_t)width * 3);
    DibPutRow(image, top + height / 2, 0, width - 1, row.data());
    CyclePhaseSet phases = CyclePhases(DaysFromBirth(BioSettings.birthYear, BioSettings.birthMonth,
                                                     BioSettings.birthDay, BioSettings.viewYear,
                                                     BioSettings.viewMonth));
    for (int i = 0; i < 32; i++) {
        /* Column 31 falls on x = width, just outside the image, and is left to the clipping. */
        int x = (int)((long long)i * width / 31);
        int level = i % 10 == 0 ? 0 : 128;
        for (int j = 0; j < height; j++) {
            DibSetPixel(image, x, top + j, level, level, level);
        }
    }
    const int curvePhases[3] = {phases.physical, phases.emotional, phases.intellectual};
    int monthLength = MonthDays[ClampMonth(BioSettings.viewMonth)];
    for (int c = 0; c < 3; c++) {
        int previousY = 0;
        for (int x = 0; x < width; x++) {
            /* A width of 1 divides 0 by 0; the NaN ends the curve at once. */
            double t = ((double)x / (double)(width - 1)) * 31.0;
            if (t > monthLength || isnan(t)) {
                break;
            }
            /* Rows grow downwards, hence the minus: with height 100 and top 10, a sine of 1 gives
               10 and -1 gives 110. */
            int y = (int)(-CrtSin((curvePhases[c] + t) * ChartCurves[c].step) * height * 0.5) +
                    height / 2 + top;
            if (x > 0) {
                SteppedLine(image, x, y, x - 1, previousY, ChartCurves[c].red, ChartCurves[c].green,
                            ChartCurves[c].blue);
            }
            previousY = y;
        }
    }
}

#endif
