#ifndef VY_BIO_DRAW_H
#define VY_BIO_DRAW_H

#include "dib.h"

/* A one-pixel integer line from (x1, y1) towards (x2, y2): the start point is
   drawn, the end point never. Pixels outside the image are skipped. */
void DibDrawLine(PackedDib* image, int x1, int y1, int x2, int y2, int red, int green, int blue);

/* A one-pixel rectangle outline between two opposite corners given in either
   order, corners included. Pixels outside the image are skipped. */
void DibDrawFrame(PackedDib* image, int x1, int y1, int x2, int y2, int red, int green, int blue);

/* Size of the frame's edge-row buffer. */
enum { DRAW_EDGE_ROW_BYTES = 64000, DRAW_EDGE_ROW_PIXELS = DRAW_EDGE_ROW_BYTES / 3 };

#endif
