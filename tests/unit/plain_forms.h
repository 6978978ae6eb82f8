#ifndef BIO_PLAIN_FORMS_H
#define BIO_PLAIN_FORMS_H

#include <windows.h>
#include <string>
#include <vector>

#include "image/dib.h"

/* The straightforward forms of the render, step by step as the pixels are
   defined, kept as oracles for the module's faster paths: every pixel read
   and written through DibGetPixel and DibSetPixel, rasters made in full, the
   grid drawn column by column (SteppedChartArea). */

/* Mixes the colour into the image by the raster's red bytes, pixel by pixel. */
void PlainBlend(PackedDib* image, const PackedDib* raster, int x, int y, int width, int height,
                int red, int green, int blue);
/* The whole raster: measured on the window, drawn after measuring again on
   the surface, copied row by row into a new packed DIB. */
PackedDib* PlainRenderTextDib(HWND window, int fontHeight, int bold, int italic, const char* text,
                              COLORREF textColour, const char* faceName, int angle,
                              COLORREF backColour);
void PlainDrawLabel(HWND window, PackedDib* image, const char* text, int x, int y, int width,
                    int height, int red, int green, int blue, int fontHeight);
/* A whole render from the settings in the directory, as FilterProc paints it. */
int PlainRender(HWND window, PackedDib* image, const char* directory);

/* A small deterministic generator, so every failing case can be replayed. */
struct TestRandom {
    unsigned state;
    explicit TestRandom(unsigned seed) : state(seed) {}
    unsigned Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Range(int low, int high) { /* low to high inclusive */
        return low + (int)(Next() % (unsigned)(high - low + 1));
    }
};

/* Settings of every kind the record can hold, sound or not: dates outside
   the calendar and colour values outside a byte included. */
void RandomSettings(TestRandom* random);
/* Names a case of a chart area test, so that a failure can be replayed. */
std::string AreaCaseName(int n, int width, int height, int top, int rows);

#endif
