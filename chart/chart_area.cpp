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

enum { GRID_LINES = 32, GRID_DAYS = 31, ZERO_LINE_GREY = 128, CURVE_COUNT = 3 };

long long chartSweepLimit = CHART_SWEEP_LIMIT;

/* Columns whose rows one step of the column-by-column curves takes at once,
   and the fewest rows the curves may reach for the sweep to draw them. */
enum { CURVE_CHUNK_COLUMNS = 4096, CHART_SWEEP_MIN_ROWS = 16 };

/* A row of the curve's colour from column x0 to x1 (both inside the image),
   the start points of a run of level segments. */
static void CurveRun(PackedDib* image, int width, int imageHeight, int y, int x0, int x1,
                     const PixelRow* colourRun, int runPixels) {
    if (y < 0 || y >= imageHeight) {
        return;
    }
    CopyPattern(DibRowAddress(image, width, imageHeight, y) + 3 * (size_t)x0, x1 - x0 + 1,
                colourRun, runPixels);
}

/* The curve column by column, each segment drawn as a line, its rows taken a
   chunk of columns at a time. A segment between two equal rows writes its
   start point alone, so a run of them is written as one span; within one
   curve every pixel has the same colour, so the order does not matter. */
static void DrawCurve(PackedDib* image, int width, int imageHeight, const CurveRowsRequest* request,
                      int columns, PixelRow* colourRun, int runPixels) {
    const ChartCurve* curve = request->curve;
    FillPixelRow(colourRun, runPixels, curve->red, curve->green, curve->blue);
    static int rows[CURVE_CHUNK_COLUMNS + 1];
    int runStart = -1; /* first column of the pending run of level segments */
    for (int chunk = 0; chunk < columns; chunk += CURVE_CHUNK_COLUMNS) {
        int first = chunk > 0 ? chunk - 1 : 0;
        int end = columns - chunk > CURVE_CHUNK_COLUMNS ? chunk + CURVE_CHUNK_COLUMNS : columns;
        int x = chunk > 0 ? chunk : 1;
        int level = 0;
        if (CurveSpanRow(request, first, end, &level)) {
            /* One row for the whole chunk: its segments extend the run. */
            runStart = runStart < 0 ? x : runStart;
            rows[end - 1 - first] = level;
            x = end;
        } else {
            CurveRows(request, first, end, rows);
        }
        for (; x < end; x++) {
            int y = rows[x - first], previousY = rows[x - 1 - first];
            if (y == previousY) {
                runStart = runStart < 0 ? x : runStart;
                continue;
            }
            if (runStart >= 0) {
                CurveRun(image, width, imageHeight, previousY, runStart, x - 1, colourRun,
                         runPixels);
                runStart = -1;
            }
            DibDrawLine(image, x, y, x - 1, previousY, curve->red, curve->green, curve->blue);
        }
        if (runStart >= 0 && end == columns) {
            CurveRun(image, width, imageHeight, rows[end - 1 - first], runStart, end - 1, colourRun,
                     runPixels);
        }
    }
}

/* The background row with the grid's pixels put in (later days win where
   two share a column): a piece of background repeated, then the grid's
   columns; zeroLine gives the grey row of the zero line. */
struct ChartRowPattern {
    PixelRow* background; /* patternPixels pixels of the background colour */
    int patternPixels;
    int whole; /* the row fits: background holds it with the grid in it */
    int gridCount;
    int gridColumns[GRID_LINES];
    int gridLevels[GRID_LINES];
};

static void BuildRowPattern(ChartRowPattern* pattern, PixelRow* buffer, int width) {
    pattern->background = buffer;
    pattern->patternPixels = RowChunkPixels(width);
    FillPixelRow(buffer, pattern->patternPixels, BioSettings.backRed, BioSettings.backGreen,
                 BioSettings.backBlue);
    /* The line of day 31 and any other past the right edge are skipped; of
       lines that share a column (x only grows with i) the last is kept. */
    pattern->gridCount = 0;
    for (int i = 0; i < GRID_LINES; i++) {
        int x = (int)((long long)i * width / GRID_DAYS);
        if (x < 0 || x >= width) {
            continue;
        }
        int level = i % 10 == 0 ? 0 : ZERO_LINE_GREY;
        int n = pattern->gridCount;
        if (n > 0 && pattern->gridColumns[n - 1] == x) {
            n--;
        }
        pattern->gridColumns[n] = x;
        pattern->gridLevels[n] = level;
        pattern->gridCount = n + 1;
    }
    /* A row that fits the buffer is kept whole, grid and all: one copy a row. */
    pattern->whole = width <= pattern->patternPixels;
    for (int g = 0; pattern->whole && g < pattern->gridCount; g++) {
        memset(buffer + 3 * (size_t)pattern->gridColumns[g], pattern->gridLevels[g], 3);
    }
}

static void PutChartRow(unsigned char* pixels, int width, const ChartRowPattern* pattern,
                        int zeroLine, int withGrid) {
    if (zeroLine) {
        memset(pixels, ZERO_LINE_GREY, (size_t)width * 3);
    } else {
        CopyPattern(pixels, width, pattern->background, pattern->patternPixels);
        if (pattern->whole) {
            return;
        }
    }
    if (!withGrid) {
        return;
    }
    for (int g = 0; g < pattern->gridCount; g++) {
        memset(pixels + 3 * (size_t)pattern->gridColumns[g], pattern->gridLevels[g], 3);
    }
}

/* The pixels a line from (x, y) to (x - 1, previousY) writes, as DibDrawLine
   steps it: its start point alone when the rows differ by at most one;
   otherwise one pixel per row from y towards previousY (which is left out),
   in column x for the first half of the rows, then in column x - 1. Only rows
   first to last are given. Each pixel is counted into its row's total, or,
   with entries, stored at its row's cursor. */
static void SegmentPixels(int x, int y, int previousY, int curve, long long first, long long last,
                          int* rowCounts, unsigned* entries) {
    long long dy = (long long)previousY - y;
    long long steps = dy < 0 ? -dy : dy;
    long long step = dy < 0 ? -1 : 1;
    long long lastInColumn = (steps - 1) / 2;
    long long iFirst = 0, iLast = steps - 1;
    if (steps <= 1) {
        iLast = 0;
        lastInColumn = 0;
    }
    /* Positions i whose row y + i * step lies between first and last. */
    long long low = step > 0 ? first - y : y - last;
    long long high = step > 0 ? last - y : y - first;
    iFirst = low > iFirst ? low : iFirst;
    iLast = high < iLast ? high : iLast;
    for (long long i = iFirst; i <= iLast; i++) {
        long long row = y + i * step - first;
        unsigned column = (unsigned)(i <= lastInColumn ? x : x - 1);
        if (entries == NULL) {
            rowCounts[row]++;
        } else {
            entries[rowCounts[row]++] = column | (unsigned)curve << 30;
        }
    }
}

long long chartNarrowRows = CHART_NARROW_ROWS;

/* The same pixels as SegmentPixels for a narrow chart, in 32-bit arithmetic,
   with first and last given as image rows and y, previousY within
   CHART_NARROW_ROWS of 0. */
static void NarrowSegmentPixels(int x, int y, int previousY, unsigned curveBits, int first,
                                int last, int* rowCounts, unsigned* entries) {
    int dy = previousY - y;
    int steps = dy < 0 ? -dy : dy;
    if (steps <= 1) {
        /* The start point alone, as most segments of a wide chart are. */
        if (y >= first && y <= last) {
            if (entries == NULL) {
                rowCounts[y - first]++;
            } else {
                entries[rowCounts[y - first]++] = (unsigned)x | curveBits;
            }
        }
        return;
    }
    int step = dy < 0 ? -1 : 1;
    int lastInColumn = (steps - 1) / 2;
    int low = step > 0 ? first - y : y - last;
    int high = step > 0 ? last - y : y - first;
    int iFirst = low > 0 ? low : 0;
    int iLast = high < steps - 1 ? high : steps - 1;
    /* Two runs of rows: those in column x, then those in x - 1. */
    int split = lastInColumn < iLast ? lastInColumn : iLast;
    int inColumn = split >= iFirst ? split - iFirst + 1 : 0;
    int runs[2] = {inColumn, iLast - iFirst + 1 - inColumn};
    unsigned columns[2] = {(unsigned)x | curveBits, (unsigned)(x - 1) | curveBits};
    int row = y + iFirst * step - first;
    for (int part = 0; part < 2; part++) {
        if (entries == NULL) {
            for (int k = 0; k < runs[part]; k++, row += step) {
                rowCounts[row]++;
            }
            continue;
        }
        for (int k = 0; k < runs[part]; k++, row += step) {
            entries[rowCounts[row]++] = columns[part];
        }
    }
}

/* Curve rows and per-row pixel lists for drawing the curves while the sweep
   has their rows at hand. */
struct CurveSweep {
    int* rows; /* CURVE_COUNT x width rows, curve by curve */
    int columns[CURVE_COUNT];
    long long first, last; /* image rows the curves can reach */
    int* rowStarts;        /* per row from first: index of its first entry */
    unsigned* entries;     /* column | curve << 30, per row in drawing order */
};

/* Every segment of the three curves, counted or stored by rows. */
static void AllSegmentPixels(const CurveSweep* sweep, int width, int narrow, int* rowCounts,
                             unsigned* entries) {
    for (int c = 0; c < CURVE_COUNT; c++) {
        const int* rows = sweep->rows + (size_t)c * width;
        unsigned curveBits = (unsigned)c << 30;
        if (narrow) {
            int first = (int)sweep->first, last = (int)sweep->last;
            for (int x = 1; x < sweep->columns[c]; x++) {
                NarrowSegmentPixels(x, rows[x], rows[x - 1], curveBits, first, last, rowCounts,
                                    entries);
            }
            continue;
        }
        for (int x = 1; x < sweep->columns[c]; x++) {
            SegmentPixels(x, rows[x], rows[x - 1], c, sweep->first, sweep->last, rowCounts,
                          entries);
        }
    }
}

static void FreeCurveSweep(CurveSweep* sweep) {
    GlobalFreeLocked(sweep->entries);
    GlobalFreeLocked(sweep->rowStarts);
    GlobalFreeLocked(sweep->rows);
}

/* Steps the curves once and sorts their pixels by row, keeping the order in
   which the lines would write them. Returns 0, with nothing held, when the
   lists would pass the limit or cannot be allocated. */
static int PrepareCurveSweep(CurveSweep* sweep, const CurveRowsRequest requests[CURVE_COUNT],
                             int columns) {
    int width = requests[0].width;
    long long rowsBytes = (long long)CURVE_COUNT * width * (long long)sizeof(int);
    long long countBytes = (sweep->last - sweep->first + 2) * (long long)sizeof(int);
    if (rowsBytes + countBytes > chartSweepLimit) {
        return 0;
    }
    sweep->rows = (int*)GlobalAllocLocked(rowsBytes);
    sweep->rowStarts = (int*)GlobalAllocLocked(countBytes);
    sweep->entries = NULL;
    if (sweep->rows == NULL || sweep->rowStarts == NULL) {
        FreeCurveSweep(sweep);
        return 0;
    }
    for (int c = 0; c < CURVE_COUNT; c++) {
        CurveRows(&requests[c], 0, columns, sweep->rows + (size_t)c * width);
        sweep->columns[c] = columns;
    }
    /* Every curve row lies between top and top + height; with those and the
       image's rows near 0, the segments are stepped in 32 bits. */
    long long top = requests[0].top, end = top + requests[0].height;
    long long bound =
        chartNarrowRows < CHART_NARROW_ROWS ? chartNarrowRows : (long long)CHART_NARROW_ROWS;
    int narrow = top > -bound && top < bound && end > -bound && end < bound && sweep->last < bound;
    /* Counted per row, then turned into each row's start. */
    int* counts = sweep->rowStarts;
    AllSegmentPixels(sweep, width, narrow, counts, NULL);
    long long total = 0;
    long long rowCount = sweep->last - sweep->first + 1;
    long long entryLimit = (chartSweepLimit - rowsBytes - countBytes) / (long long)sizeof(unsigned);
    for (long long r = 0; r <= rowCount; r++) {
        long long n = r < rowCount ? counts[r] : 0;
        counts[r] = (int)total;
        total += n;
        if (total > entryLimit) {
            FreeCurveSweep(sweep);
            return 0;
        }
    }
    long long entryBytes = total * (long long)sizeof(unsigned);
    sweep->entries = (unsigned*)GlobalAllocLocked(entryBytes > 0 ? entryBytes : 1);
    if (sweep->entries == NULL) {
        FreeCurveSweep(sweep);
        return 0;
    }
    /* Stored through the starts as cursors, which leaves each at its row's
       end, that is the next row's start; shifting them back restores them. */
    AllSegmentPixels(sweep, width, narrow, counts, sweep->entries);
    for (long long r = rowCount; r > 0; r--) {
        counts[r] = counts[r - 1];
    }
    counts[0] = 0;
    return 1;
}

/* The curve pixels of one row, in drawing order, written where they fall. */
static void PutCurvePixels(unsigned char* pixels, const unsigned* entries, int count) {
    for (int e = 0; e < count; e++) {
        unsigned entry = entries[e];
        const ChartCurve* curve = &ChartCurves[entry >> 30];
        unsigned char* pixel = pixels + 3 * (size_t)(entry & 0x3FFFFFFFu);
        pixel[0] = (unsigned char)curve->blue;
        pixel[1] = (unsigned char)curve->green;
        pixel[2] = (unsigned char)curve->red;
    }
}

/* The rows a sweep writes from y = end - 1 down to first: where each row's
   base is, and its curve pixels. */
struct ChartSweepRows {
    long long first, end;         /* rows to visit */
    long long areaFirst, areaEnd; /* rows of the area inside the image */
    int zeroLands;
    long long zeroRow;
    const CurveSweep* sweep; /* null when the curves are not in the sweep */
};

static void RowEntries(const ChartSweepRows* rows, long long y, const unsigned** entries,
                       int* count) {
    const CurveSweep* sweep = rows->sweep;
    *entries = NULL;
    *count = 0;
    if (sweep != NULL && y >= sweep->first && y <= sweep->last) {
        long long r = y - sweep->first;
        *entries = sweep->entries + sweep->rowStarts[r];
        *count = sweep->rowStarts[r + 1] - sweep->rowStarts[r];
    }
}

/* The plain writer: each row filled in place, then its curve pixels put on
   it. The composed writer below must write exactly these bytes. */
static void WriteRowsInPlace(PackedDib* image, int width, int imageHeight,
                             const ChartRowPattern* pattern, const ChartSweepRows* rows) {
    for (long long y = rows->end - 1; y >= rows->first; y--) {
        int inArea = y >= rows->areaFirst && y < rows->areaEnd;
        unsigned char* pixels = DibRowAddress(image, width, imageHeight, y);
        if (rows->zeroLands && y == rows->zeroRow) {
            PutChartRow(pixels, width, pattern, 1, inArea);
        } else if (inArea) {
            PutChartRow(pixels, width, pattern, 0, 1);
        }
        const unsigned* entries = NULL;
        int count = 0;
        RowEntries(rows, y, &entries, &count);
        PutCurvePixels(pixels, entries, count);
    }
}

/* The composed writer: each row made in a work buffer that stays in the
   cache (its base, the grid, its curve pixels) and streamed to the image
   once, a chunk of the buffer's width at a time.
   The work buffer starts as a copy of the pattern's background and is put
   back to it after each chunk, by the pixels that chunk changed. */
static void WriteComposedRows(PackedDib* image, int width, int imageHeight,
                              const ChartRowPattern* pattern, const ChartSweepRows* rows,
                              PixelRow* work) {
    const PixelRow* background = pattern->background;
    int chunk = pattern->patternPixels;
    memcpy(work, background, (size_t)chunk * 3);
    for (long long y = rows->end - 1; y >= rows->first; y--) {
        int inArea = y >= rows->areaFirst && y < rows->areaEnd;
        int zero = rows->zeroLands && y == rows->zeroRow;
        unsigned char* pixels = DibRowAddress(image, width, imageHeight, y);
        const unsigned* entries = NULL;
        int count = 0;
        RowEntries(rows, y, &entries, &count);
        if (!zero && !inArea) {
            /* Curve pixels alone, over the image's own row. */
            PutCurvePixels(pixels, entries, count);
            continue;
        }
        /* The grid is in the background of a whole row; the zero line gets it
           only inside the area. */
        int withGrid = zero ? inArea : !pattern->whole;
        for (int c0 = 0; c0 < width; c0 += chunk) {
            int n = width - c0 < chunk ? width - c0 : chunk;
            unsigned c1 = (unsigned)(c0 + n);
            if (zero) {
                memset(work, ZERO_LINE_GREY, (size_t)n * 3);
            }
            for (int g = 0; withGrid && g < pattern->gridCount; g++) {
                unsigned x = (unsigned)pattern->gridColumns[g];
                if (x >= (unsigned)c0 && x < c1) {
                    memset(work + 3 * (size_t)(x - c0), pattern->gridLevels[g], 3);
                }
            }
            for (int e = 0; e < count; e++) {
                unsigned entry = entries[e];
                unsigned x = entry & 0x3FFFFFFFu;
                if (x >= (unsigned)c0 && x < c1) {
                    const ChartCurve* curve = &ChartCurves[entry >> 30];
                    unsigned char* pixel = work + 3 * (size_t)(x - c0);
                    pixel[0] = (unsigned char)curve->blue;
                    pixel[1] = (unsigned char)curve->green;
                    pixel[2] = (unsigned char)curve->red;
                }
            }
            WriteRowBytes(pixels + 3 * (size_t)c0, work, (size_t)n * 3, 1);
            if (zero) {
                memcpy(work, background, (size_t)n * 3);
                continue;
            }
            for (int g = 0; withGrid && g < pattern->gridCount; g++) {
                unsigned x = (unsigned)pattern->gridColumns[g];
                if (x >= (unsigned)c0 && x < c1) {
                    memcpy(work + 3 * (size_t)(x - c0), background + 3 * (size_t)(x - c0), 3);
                }
            }
            for (int e = 0; e < count; e++) {
                unsigned x = entries[e] & 0x3FFFFFFFu;
                if (x >= (unsigned)c0 && x < c1) {
                    memcpy(work + 3 * (size_t)(x - c0), background + 3 * (size_t)(x - c0), 3);
                }
            }
        }
    }
}

/* The chart area by either row writer: composed (the render's) or in place
   (its oracle). */
static void DrawChartAreaRows(PackedDib* image, int top, int height, int composed) {
    if (image == NULL) {
        return;
    }
    int width = 0, imageHeight = 0, bitCount = 0;
    DibGetInfo(image, &width, &imageHeight, &bitCount);
    /* Without a column nothing lands, and no row is visited. */
    if (width <= 0) {
        return;
    }
    long long bufferBytes = (long long)RowChunkPixels(width) * 3;
    PixelRow* row = (PixelRow*)GlobalAllocLocked(bufferBytes);
    if (row == NULL) {
        return;
    }
    /* The area's rows that exist in the image: the fills and the grid visit
       these and no others. */
    long long areaEnd = (long long)top + height;
    long long firstRow = top > 0 ? top : 0;
    long long endRow = areaEnd < imageHeight ? areaEnd : imageHeight;
    long long zeroRow = (long long)top + height / 2;
    int zeroLands = zeroRow >= 0 && zeroRow < imageHeight;

    int n = DaysFromBirth(BioSettings.birthYear, BioSettings.birthMonth, BioSettings.birthDay,
                          BioSettings.viewYear, BioSettings.viewMonth);
    CyclePhaseSet phases = CyclePhases(n);
    const int curvePhases[CURVE_COUNT] = {phases.physical, phases.emotional, phases.intellectual};
    int monthLength = MonthDays[ClampMonth(BioSettings.viewMonth)];
    int columns = CurveColumnCount(width, monthLength);
    CurveRowsRequest requests[CURVE_COUNT];
    for (int c = 0; c < CURVE_COUNT; c++) {
        requests[c] = {width, top, height, curvePhases[c], &ChartCurves[c]};
    }

    /* Every curve point lies between rows top and top + height (a sine times
       half the height, around the middle row). When no image row lies there,
       or the rows leave the coordinate range (a call no render makes), or no
       curve has a segment, no curve pixel could land and the columns are not
       stepped. */
    long long curveLow = areaEnd < top ? areaEnd : top;
    long long curveHigh = areaEnd < top ? top : areaEnd;
    int curvesLand = columns >= 2 && curveHigh >= 0 && curveLow <= imageHeight - 1LL &&
                     curveLow >= -0x7FFFFFFFLL - 1 && curveHigh <= 0x7FFFFFFF;

    /* One sweep over the rows: each row gets the background (or the zero
       line) with the grid already in it, then the curve pixels that fall on
       it, while it is at hand. Rows are independent of one another, so they
       are taken in ascending address order: the image's bottom row first. */
    CurveSweep sweep;
    memset(&sweep, 0, sizeof(sweep));
    sweep.first = curveLow > 0 ? curveLow : 0;
    sweep.last = curveHigh < imageHeight - 1LL ? curveHigh : imageHeight - 1LL;
    /* A chart of a few rows draws its curves after the rows: their segments
       are mostly level runs, written as spans, where the lists would hold a
       pixel each. */
    int swept = curvesLand && sweep.last - sweep.first + 1 >= CHART_SWEEP_MIN_ROWS &&
                PrepareCurveSweep(&sweep, requests, columns);

    long long sweepFirst = firstRow, sweepEnd = endRow;
    if (zeroLands) {
        sweepFirst = zeroRow < sweepFirst || sweepFirst >= sweepEnd ? zeroRow : sweepFirst;
        sweepEnd = zeroRow + 1 > sweepEnd || firstRow >= endRow ? zeroRow + 1 : sweepEnd;
    }
    if (swept) {
        int anyRows = sweepFirst < sweepEnd;
        sweepFirst = !anyRows || sweep.first < sweepFirst ? sweep.first : sweepFirst;
        sweepEnd = !anyRows || sweep.last + 1 > sweepEnd ? sweep.last + 1 : sweepEnd;
    }
    ChartRowPattern pattern;
    BuildRowPattern(&pattern, row, width);
    /* Rows that the curves are drawn over afterwards are read back: only rows
       written once and for all are streamed. Composing a row pays only when
       it is streamed: written in place, it costs the same stores without the
       work buffer's copies, so the rows of smaller images (and of charts too
       flat for the sweep) are written in place. */
    int streamed = composed && (swept || !curvesLand) && DibStreamed(width, imageHeight);
    PixelRow* work = streamed ? (PixelRow*)GlobalAllocLocked(bufferBytes) : NULL;
    if (work == NULL) {
        streamed = 0;
    }
    if (!swept && pattern.whole) {
        /* Nothing to add between the rows: the area above and below the zero
           line as runs of whole rows, the zero line between them. */
        long long below = zeroLands && zeroRow + 1 > firstRow ? zeroRow + 1 : firstRow;
        long long above = !zeroLands ? firstRow : zeroRow < endRow ? zeroRow : endRow;
        DibCopyRows(image, width, imageHeight, below, endRow, row, pattern.patternPixels, streamed);
        if (zeroLands) {
            int inArea = zeroRow >= firstRow && zeroRow < endRow;
            PutChartRow(DibRowAddress(image, width, imageHeight, zeroRow), width, &pattern, 1,
                        inArea);
        }
        DibCopyRows(image, width, imageHeight, firstRow, above, row, pattern.patternPixels,
                    streamed);
        sweepEnd = sweepFirst;
    }
    ChartSweepRows rows;
    rows.first = sweepFirst;
    rows.end = sweepEnd;
    rows.areaFirst = firstRow;
    rows.areaEnd = endRow;
    rows.zeroLands = zeroLands;
    rows.zeroRow = zeroRow;
    rows.sweep = swept ? &sweep : NULL;
    if (streamed) {
        WriteComposedRows(image, width, imageHeight, &pattern, &rows, work);
        FinishStreaming();
    } else {
        WriteRowsInPlace(image, width, imageHeight, &pattern, &rows);
    }
    if (swept) {
        FreeCurveSweep(&sweep);
    } else if (curvesLand) {
        /* Without room for the lists, the curves are drawn after the rows. */
        for (int c = 0; c < CURVE_COUNT; c++) {
            DrawCurve(image, width, imageHeight, &requests[c], columns, row, pattern.patternPixels);
        }
    }
    GlobalFreeLocked(work);
    GlobalFreeLocked(row);
}

void DrawChartArea(PackedDib* image, int top, int height) {
    DrawChartAreaRows(image, top, height, 1);
}

void DrawChartAreaInPlace(PackedDib* image, int top, int height) {
    DrawChartAreaRows(image, top, height, 0);
}
