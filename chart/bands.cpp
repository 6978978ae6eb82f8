#include <windows.h>
#include <stdio.h>

#include <iterator>

#include "bands.h"
#include "chart.h"
#include "../image/draw.h"
#include "../settings/settings.h"
#include "../text/text.h"

/* In the order of the chart's curves, whose colours the swatches show. */
static const char* const LEGEND_NAMES[3] = {"Physical", "Emotional", "Intellectual"};

/* "Biorythm" is the title's established spelling: charts made by every
   version of the plug-in read the same. */
void BuildBandTexts(BandTexts* texts) {
    snprintf(texts->title, sizeof(texts->title), "Biorythm of the month of %d/%d",
             BioSettings.viewMonth, BioSettings.viewYear);
    snprintf(texts->birthLine, sizeof(texts->birthLine), "for the people born on %d/%d/%d",
             BioSettings.birthDay, BioSettings.birthMonth, BioSettings.birthYear);
    for (int k = 0; k < 3; k++) {
        texts->legend[k] = LEGEND_NAMES[k];
    }
}

void BandLabels(const BandTexts* texts, int width, int bandHeight,
                LabelRequest labels[BAND_LABELS]) {
    int b = bandHeight;
    int s = width / 6;
    labels[0] = {texts->title, 0, 2, width, b / 2, 255, 255, 255, b / 4};
    labels[1] = {texts->birthLine, 0, b / 2 + 4, width, b / 2, 255, 255, 255, b / 4};
    for (int k = 0; k < 3; k++) {
        labels[2 + k] = {texts->legend[k], (2 * k + 1) * s, b, s, b, 255, 255, 255, b / 3};
    }
}

void DrawBands(HWND window, PackedDib* image, int width, PixelRow* rowBuffer, int bufferPixels) {
    int b = BioSettings.bandHeight;
    int s = width / 6;
    BandTexts texts;
    BuildBandTexts(&texts);

    BuildFontCatalogue(window);
    LabelRequest labels[BAND_LABELS];
    BandLabels(&texts, width, b, labels);
    BeginLabels(window, image, labels, (int)std::size(labels));

    /* The fills are streamed in images larger than the cache: what the labels
       and frames read back of them is a small part of their rows. */
    int imageWidth = 0, height = 0, bitCount = 0;
    DibGetInfo(image, &imageWidth, &height, &bitCount);
    int streamed = DibStreamed(width, height);
    DibFillRect(image, 0, width - 1, 0, b, 128, 128, 255, rowBuffer, bufferPixels, streamed);
    FinishStreaming();
    DrawLabelOfSet(window, image, 0);
    DrawLabelOfSet(window, image, 1);

    /* The legend fill also covers the second title line's overhang. */
    DibFillRect(image, 0, width - 1, b, 2 * b, 64, 64, 64, rowBuffer, bufferPixels, streamed);
    FinishStreaming();
    for (int k = 0; k < 3; k++) {
        DibDrawFrame(image, 2 * k * s + 4, b + 4, 2 * k * s + 2 * s - 4, 2 * b - 4, 255, 255, 255);
    }
    for (int k = 0; k < 3; k++) {
        const ChartCurve* curve = &ChartCurves[k];
        DibFillRect(image, 2 * k * s + 4, 2 * k * s + s - 4, 3 * b / 2, 3 * b / 2 + 1, curve->red,
                    curve->green, curve->blue, rowBuffer, bufferPixels, 0);
        DrawLabelOfSet(window, image, 2 + k);
    }
    EndLabels();

    FreeFontCatalogue();
}
