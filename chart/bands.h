#ifndef VY_BIO_BANDS_H
#define VY_BIO_BANDS_H

#include <windows.h>

#include "../image/dib.h"
#include "../text/text.h"

enum { BAND_TEXT_BYTES = 256 };

/* The texts the bands draw: the two title lines, formatted from the month
   shown and the birth date in BioSettings, and the legend names in the order
   of the chart's curves. */
struct BandTexts {
    char title[BAND_TEXT_BYTES];
    char birthLine[BAND_TEXT_BYTES];
    const char* legend[3];
};

void BuildBandTexts(BandTexts* texts);

/* The bands' labels in drawing order: the two title lines, then the legend
   names in the order of the curves. */
enum { BAND_LABELS = 5 };
void BandLabels(const BandTexts* texts, int width, int bandHeight,
                LabelRequest labels[BAND_LABELS]);

/* Paints the title band (rows 0 to bandHeight - 1) and the legend band below
   it. rowBuffer holds bufferPixels pixels and is overwritten. */
void DrawBands(HWND window, PackedDib* image, int width, PixelRow* rowBuffer, int bufferPixels);

#endif
