#ifndef VY_BIO_CHART_H
#define VY_BIO_CHART_H

#include "../image/dib.h"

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

/* Paints the chart area, rows top to top + height - 1: background, zero line,
   day grid and the three curves of the month shown in BioSettings. */
void DrawChartArea(PackedDib* image, int top, int height);

/* The most memory (in bytes) the chart area may take to draw its curves in
   the same sweep as its rows; past it the curves are drawn after the rows. */
enum { CHART_SWEEP_LIMIT = 64 << 20 };
extern long long chartSweepLimit;

#endif
