#include "draw.h"

static int StepOf(long long delta) {
    return delta > 0 ? 1 : delta < 0 ? -1 : 0;
}

static long long Magnitude(long long value) {
    return value < 0 ? -value : value;
}

void DibDrawLine(PackedDib* image, int x1, int y1, int x2, int y2, int red, int green, int blue) {
    /* Differences and the error term in 64 bits: coordinates far apart would
       overflow 32-bit arithmetic. The positions themselves stay between the
       two end points, so they fit an int. */
    long long dx = (long long)x2 - x1;
    long long dy = (long long)y2 - y1;
    int sx = StepOf(dx);
    int sy = StepOf(dy);
    int yMajor = Magnitude(dy) > Magnitude(dx);
    long long major = yMajor ? Magnitude(dy) : Magnitude(dx);
    long long minor = yMajor ? Magnitude(dx) : Magnitude(dy);
    if (major < 1) {
        return;
    }
    long long e = 2 * minor - major;
    int x = x1;
    int y = y1;
    for (long long i = 0; i < major; i++) {
        DibSetPixel(image, x, y, red, green, blue);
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

/* The frame's edge row; rendering runs on one thread only. */
static unsigned char edgeRow[DRAW_EDGE_ROW_BYTES];

void DibDrawFrame(PackedDib* image, int x1, int y1, int x2, int y2, int red, int green, int blue) {
    if (image == NULL) {
        return;
    }
    int left = x1 < x2 ? x1 : x2;
    int right = x1 < x2 ? x2 : x1;
    int top = y1 < y2 ? y1 : y2;
    int bottom = y1 < y2 ? y2 : y1;
    int width = 0, height = 0, bitCount = 0;
    DibGetInfo(image, &width, &height, &bitCount);

    /* Only the part of the edge inside the image is built, in pieces of at
       most one buffer, so any frame width fits the fixed buffer. */
    long long spanLeft = left > 0 ? left : 0;
    long long spanRight = right < width - 1LL ? right : width - 1LL;
    if (spanLeft <= spanRight) {
        long long span = spanRight - spanLeft + 1;
        int filled = span < DRAW_EDGE_ROW_PIXELS ? (int)span : DRAW_EDGE_ROW_PIXELS;
        FillPixelRow(edgeRow, filled, red, green, blue);
        for (int edge = 0; edge < 2; edge++) {
            int y = edge == 0 ? top : bottom;
            for (long long start = spanLeft; start <= spanRight; start += filled) {
                long long end = start + filled - 1 < spanRight ? start + filled - 1 : spanRight;
                DibPutRow(image, y, (int)start, (int)end, edgeRow);
            }
        }
    }

    /* Rows outside the image would be skipped pixel by pixel; leaving them
       out keeps a frame of any height bounded by the image. */
    long long firstRow = top > 0 ? top : 0;
    long long lastRow = bottom < height - 1LL ? bottom : height - 1LL;
    for (long long y = firstRow; y <= lastRow; y++) {
        DibSetPixel(image, left, (int)y, red, green, blue);
        DibSetPixel(image, right, (int)y, red, green, blue);
    }
}
