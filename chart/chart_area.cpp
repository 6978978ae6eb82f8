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

double CurveSine(const ChartCurve* curve, int phase, double t) {
    return CrtSin((phase + t) * curve->step);
}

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
        int y = (int)(-CurveSine(curve, phase, t) * height * 0.5) + height / 2 + top;
        if (x > 0) {
            DibDrawLine(image, x, y, x - 1, previousY, curve->red, curve->green, curve->blue);
        }
        previousY = y;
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

    FillPixelRow(row, width, BioSettings.backRed, BioSettings.backGreen, BioSettings.backBlue);
    for (int j = 0; j < height; j++) {
        DibPutRow(image, top + j, 0, width - 1, row);
    }

    if (width > 0) {
        memset(row, ZERO_LINE_GREY, (size_t)width * 3);
    }
    DibPutRow(image, top + height / 2, 0, width - 1, row);

    int n = DaysFromBirth(BioSettings.birthYear, BioSettings.birthMonth, BioSettings.birthDay,
                          BioSettings.viewYear, BioSettings.viewMonth);
    CyclePhaseSet phases = CyclePhases(n);

    /* Later lines win where two days share a column. */
    for (int i = 0; i < GRID_LINES; i++) {
        int x = (int)((long long)i * width / GRID_DAYS);
        int level = i % 10 == 0 ? 0 : ZERO_LINE_GREY;
        for (int j = 0; j < height; j++) {
            DibSetPixel(image, x, top + j, level, level, level);
        }
    }

    int monthLength = MonthDays[ClampMonth(BioSettings.viewMonth)];
    const int curvePhases[3] = {phases.physical, phases.emotional, phases.intellectual};
    for (int c = 0; c < 3; c++) {
        DrawCurve(image, width, top, height, curvePhases[c], &ChartCurves[c], monthLength);
    }

    GlobalFreeLocked(row);
}
