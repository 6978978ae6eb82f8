#ifndef VY_BIO_CHART_H
#define VY_BIO_CHART_H

#include "../image/dib.h"

/* The chart's geometry in an image `height` rows high and `width` columns
   wide: the title and legend bands take a tenth of the height each, the
   chart area the rows from ChartTop down, and column x shows the moment
   ColumnDays days from the start of the month's first day. Inline, so the
   curves' inner loops and a host reading the chart share one formula. */
inline int ChartBandHeight(int height) {
    return height / 10;
}
inline int ChartTop(int height) {
    return 2 * ChartBandHeight(height);
}
inline double ColumnDays(int x, int width) {
    return ((double)x / (double)(width - 1)) * 31.0;
}

/* Month lengths indexed by month number 1 to 12; February is always 28 and
   index 0 holds 0. */
extern const int MonthDays[13];

/* A month number brought into 1 to 12 (below 1 gives 1, above 12 gives 12),
   the same clamp the settings dialog applies to a typed month. Settings
   files are loaded unchecked, so every lookup in MonthDays goes through it. */
int ClampMonth(int month);

/* Days from a birth date to the start of a target month by this calendar's
   rules (no 400-year rule). Any inputs give a result in bounded time; months
   are clamped with ClampMonth, and a count beyond 32 bits wraps around. */
int DaysFromBirth(int birthYear, int birthMonth, int birthDay, int targetYear, int targetMonth);

/* The signed remainders of a day count by the three cycle lengths. */
struct CyclePhaseSet {
    int physical;     /* n mod 23 */
    int emotional;    /* n mod 28 */
    int intellectual; /* n mod 33 */
};

CyclePhaseSet CyclePhases(int n);

/* One cycle curve of the chart: its length in days, its angular step per day
   and its colour. */
struct ChartCurve {
    int cycleDays;
    double step;
    int red, green, blue;
};

/* Physical, emotional and intellectual, in drawing order. */
extern const ChartCurve ChartCurves[3];

/* The sine a curve follows: its value at t days from the chart's left edge
   for the curve's phase, from -1 to 1 (the chart draws positive values above
   the zero line). */
double CurveSine(const ChartCurve* curve, int phase, double t);

/* The sine of x by a reduction to [-pi/4, pi/4] and Taylor polynomials,
   within FAST_SINE_ERROR of the true sine (the proof is beside the code);
   0 for x outside (-FAST_SINE_DOMAIN, FAST_SINE_DOMAIN) or not a number. */
int FastSine(double x, double* sine);
const double FAST_SINE_ERROR = 3.5e-16;
const double FAST_SINE_DOMAIN = 100.0;
/* How far the fast sine may lie from the runtime's: FAST_SINE_ERROR, one
   unit in the last place of the runtime's result (below 2.3e-16 for
   |sin| <= 1) and the rounding of the bounds taken from it (1.2e-16), with
   room to spare. */
const double CURVE_SINE_BOUND = 1e-15;

/* The angle curve's sine takes at column x of an image `width` columns wide:
   the argument CurveSine gets for that column's t. */
double CurveArgument(int width, int phase, const ChartCurve* curve, int x);
/* Columns 0 to the result - 1 have a curve point (t within the month). */
int CurveColumnCount(int width, int monthLength);

/* One curve on one chart area. */
struct CurveRowsRequest {
    int width, top, height, phase;
    const ChartCurve* curve;
};

/* The curve's rows at columns x0 to x1 - 1 into rows[0..x1 - x0): exactly
   the truncation of the runtime's sine that CurveSine gives, taken from the
   fast sine wherever its bound leaves one row possible, and from the runtime
   otherwise. */
void CurveRows(const CurveRowsRequest* request, int x0, int x1, int* rows);
/* Non-zero, with the row, when one fast sine shows that every column from
   x0 to x1 - 1 (at least two) has that one row; zero says nothing. */
int CurveSpanRow(const CurveRowsRequest* request, int x0, int x1, int* row);
/* Columns whose row needed the runtime's sine, counted since the process
   started (the benchmark reads it). */
extern long long curveSineFallbacks;

/* Paints the chart area, rows top to top + height - 1: background, zero line,
   day grid and the three curves of the month shown in BioSettings. */
void DrawChartArea(PackedDib* image, int top, int height);
/* The same pixels with every row filled in place and the curve pixels put on
   it there, never streamed: the plain form DrawChartArea's composed rows are
   checked against. */
void DrawChartAreaInPlace(PackedDib* image, int top, int height);

/* The most memory (in bytes) the chart area may take to draw its curves in
   the same sweep as its rows; past it the curves are drawn after the rows. */
enum { CHART_SWEEP_LIMIT = 4 << 20 };
extern long long chartSweepLimit;

/* A chart whose area and image rows lie within chartNarrowRows of row 0
   (at most CHART_NARROW_ROWS, where every difference of rows fits 32 bits)
   steps its curves' segments in 32-bit arithmetic, others in 64-bit; a
   variable, so tests can hold both to the same pixels. */
enum { CHART_NARROW_ROWS = 1 << 29 };
extern long long chartNarrowRows;

#endif
