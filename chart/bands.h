#ifndef VY_BIO_BANDS_H
#define VY_BIO_BANDS_H

#include <windows.h>

#include "../image/dib.h"

/* Paints the title band (rows 0 to bandHeight - 1) and the legend band below
   it. rowBuffer holds width * 3 + 100 bytes and is overwritten. */
void DrawBands(HWND window, PackedDib* image, int width, PixelRow* rowBuffer);

#endif
