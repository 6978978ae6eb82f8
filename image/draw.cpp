#include "draw.h"

static int StepOf(long long delta) {
    return delta > 0 ? 1 : delta < 0 ? -1 : 0;
}

static long long Magnitude(long long value) {
    return value < 0 ? -value : value;
}

/* Minor-axis steps taken before position i of the error-term stepping, in
   closed form: floor((minor * i + major / 2) / major). Every operand is below
   2^32, so the product fits 64 unsigned bits. */
static unsigned long long MinorStepsBefore(unsigned long long major, unsigned long long minor,
                                           unsigned long long i) {
    return (minor * i + major / 2) / major;
}

/* The first position that has taken at least k minor steps (1 <= k <= minor). */
static long long FirstPositionReaching(unsigned long long major, unsigned long long minor,
                                       unsigned long long k) {
    return (long long)((k * major - major / 2 + minor - 1) / minor);
}

/* The last position that has taken at most k minor steps (0 <= k < minor). */
static long long LastPositionWithin(unsigned long long major, unsigned long long minor,
                                    unsigned long long k) {
    return (long long)(((k + 1) * major - major / 2 - 1) / minor);
}

void DibDrawLine(PackedDib* image, int x1, int y1, int x2, int y2, int red, int green, int blue) {
    /* Differences and the error term in 64 bits: coordinates far apart would
       overflow 32-bit arithmetic. */
    long long dx = (long long)x2 - x1;
    long long dy = (long long)y2 - y1;
    int sx = StepOf(dx);
    int sy = StepOf(dy);
    int yMajor = Magnitude(dy) > Magnitude(dx);
    long long major = yMajor ? Magnitude(dy) : Magnitude(dx);
    long long minor = yMajor ? Magnitude(dx) : Magnitude(dy);
    if (major < 1 || image == NULL) {
        return;
    }
    int width = 0, height = 0, bitCount = 0;
    DibGetInfo(image, &width, &height, &bitCount);
    if (width <= 0 || height <= 0) {
        return;
    }

    /* Only the positions inside the image are stepped: a line is monotonic on
       both axes, so they form one run, found from the closed form of the
       stepping. The run's pixels are exactly those that stepping the whole
       line would write. */
    long long majorStart = yMajor ? y1 : x1;
    long long minorStart = yMajor ? x1 : y1;
    int majorStep = yMajor ? sy : sx;
    int minorStep = yMajor ? sx : sy;
    long long majorLimit = yMajor ? height : width;
    long long minorLimit = yMajor ? width : height;

    long long first = 0, last = major - 1;
    long long majorFirst = majorStep > 0 ? -majorStart : majorStart - (majorLimit - 1);
    long long majorLast = majorStep > 0 ? majorLimit - 1 - majorStart : majorStart;
    first = majorFirst > first ? majorFirst : first;
    last = majorLast < last ? majorLast : last;

    /* The range of minor step counts that keeps the minor coordinate inside. */
    long long kLow = 0, kHigh = minor;
    if (minorStep == 0) {
        if (minorStart < 0 || minorStart > minorLimit - 1) {
            return;
        }
    } else {
        kLow = minorStep > 0 ? -minorStart : minorStart - (minorLimit - 1);
        kHigh = minorStep > 0 ? minorLimit - 1 - minorStart : minorStart;
        if (kHigh < 0 || kLow > minor) {
            return;
        }
        if (kLow > 0) {
            long long reach = FirstPositionReaching(major, minor, kLow);
            first = reach > first ? reach : first;
        }
        if (kHigh < minor) {
            long long within = LastPositionWithin(major, minor, kHigh);
            last = within < last ? within : last;
        }
    }
    if (first > last) {
        return;
    }

    unsigned long long steps = MinorStepsBefore(major, minor, first);
    /* The error term as the stepping leaves it at position first. */
    long long remainder =
        (long long)(minor * (unsigned long long)first + major / 2 - major * steps);
    long long e = 2 * (remainder - major / 2) + 2 * minor - major;
    long long a = majorStart + majorStep * first;
    long long b = minorStart + minorStep * (long long)steps;
    for (long long i = first; i <= last; i++) {
        if (yMajor) {
            DibSetPixel(image, (int)b, (int)a, red, green, blue);
        } else {
            DibSetPixel(image, (int)a, (int)b, red, green, blue);
        }
        if (e >= 0) {
            b += minorStep;
            e -= 2 * major;
        }
        a += majorStep;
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
    /* A side outside the image has no pixel on any row: such frames (the
       legend's on a narrow image) cost nothing per row. */
    int leftInside = left >= 0 && left < width;
    int rightInside = right >= 0 && right < width;
    if (!leftInside && !rightInside) {
        return;
    }
    for (long long y = firstRow; y <= lastRow; y++) {
        DibSetPixel(image, left, (int)y, red, green, blue);
        DibSetPixel(image, right, (int)y, red, green, blue);
    }
}
