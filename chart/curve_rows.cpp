#include "chart.h"
#include "../image/crt_math.h"

long long curveSineFallbacks;

/* pi / 2 in two parts: the high part has 33 significant bits, so k * PIO2_HI
   is exact for |k| < 2^20; the low part is the rest, rounded. */
static const double PIO2_HI = 0x1.921fb544p0;
static const double PIO2_LO = 0x1.0b4611a626331p-34;
static const double TWO_OVER_PI = 0x1.45f306dc9c883p-1;

/* Taylor coefficients: (-1)^n / (2n + 1)! and (-1)^n / (2n)!. */
static const double S3 = -1.0 / 6.0, S5 = 1.0 / 120.0, S7 = -1.0 / 5040.0, S9 = 1.0 / 362880.0,
                    S11 = -1.0 / 39916800.0, S13 = 1.0 / 6227020800.0, S15 = -1.0 / 1307674368000.0;
static const double C4 = 1.0 / 24.0, C6 = -1.0 / 720.0, C8 = 1.0 / 40320.0, C10 = -1.0 / 3628800.0,
                    C12 = 1.0 / 479001600.0, C14 = -1.0 / 87178291200.0,
                    C16 = 1.0 / 20922789888000.0;

int FastSine(double x, double* sine) {
    /* Outside this range the reduction below is not exact; no chart argument
       comes near it (|phase + t| < 64 days, steps below 0.3). */
    if (!(x > -FAST_SINE_DOMAIN && x < FAST_SINE_DOMAIN)) {
        return 0;
    }
    /* Why the result lies within FAST_SINE_ERROR of the true sine:
       - k is x * 2 / pi rounded to nearest, |k| <= 64. k * PIO2_HI is exact
         (33 + 7 bits), and x - k * PIO2_HI is exact: for k = 0 it is x, for
         |k| >= 1 the two lie within a factor of 2 of each other (Sterbenz).
         PIO2_HI + PIO2_LO differs from pi / 2 by under 2^-86, k * PIO2_LO is
         rounded by under 2^-85 and the last subtraction by half an ulp of
         r, at most 2^-54: r is within 5.6e-17 of x - k * pi / 2, and
         |r| <= pi / 4 + 1e-14 < 0.7854.
       - The Taylor series cut after r^15 / 15! (sine) and r^16 / 16!
         (cosine) leave at most 0.7854^17 / 17! < 4.7e-17 and
         0.7854^18 / 18! < 2.1e-18.
       - Horner's rule: the tail r * z * P(z) is below 0.082 (sine) and
         z^2 * Q(z) below 0.016 (cosine); with every coefficient, product
         and sum rounded (relative 2^-53 each, under 16 of them) the tail is
         off by under 0.082 * 16 * 2^-53 < 1.5e-16; the final addition
         rounds by at most half an ulp of a result below 1, 5.6e-17.
       - The error of r moves the result by at most as much (slope <= 1).
       Sum: 5.6e-17 + 4.7e-17 + 1.5e-16 + 5.6e-17 < 3.1e-16 <= FAST_SINE_ERROR. */
    double kf = x * TWO_OVER_PI;
    int k = (int)(kf >= 0 ? kf + 0.5 : kf - 0.5);
    double r = (x - k * PIO2_HI) - k * PIO2_LO;
    double z = r * r;
    double value;
    if (k & 1) {
        value = 1.0 - 0.5 * z +
                z * z * (C4 + z * (C6 + z * (C8 + z * (C10 + z * (C12 + z * (C14 + z * C16))))));
    } else {
        value = r + r * z * (S3 + z * (S5 + z * (S7 + z * (S9 + z * (S11 + z * (S13 + z * S15))))));
    }
    *sine = (k & 2) ? -value : value;
    return 1;
}

double CurveArgument(int width, int phase, const ChartCurve* curve, int x) {
    double t = ColumnDays(x, width);
    return (phase + t) * curve->step;
}

int CurveColumnCount(int width, int monthLength) {
    /* A one-column image gives 0 / 0 for its only column: no curve. */
    if (width < 2) {
        return 0;
    }
    /* t grows with x (every step of it rounds monotonically), so the
       columns up to the month's end form one run from 0. */
    int low = 0, high = width; /* the first column past the end lies in (low, high] */
    while (high - low > 1) {
        int middle = low + (high - low) / 2;
        double t = ColumnDays(middle, width);
        if (t > monthLength) {
            high = middle;
        } else {
            low = middle;
        }
    }
    return high;
}

/* The row a curve value gives, in the chart's own arithmetic. The product
   lies within half the height of 0, so its truncation fits 32 bits: the
   conversion to int truncates it exactly as one to long long would, with
   one SSE2 instruction where the 64-bit one goes through the x87 unit and
   two changes of its control word. */
static long long RowOfValue(double sine, int top, int height) {
    return (long long)(int)(-sine * height * 0.5) + height / 2 + (long long)top;
}

/* The rows that every runtime sine within `reach` of the fast value s can
   give: lowRow and highRow. The runtime's sine never leaves [-1, 1]. The
   value's arithmetic rounds monotonically, so the end points bound it. */
static void RowRange(double s, double reach, int top, int height, long long* lowRow,
                     long long* highRow) {
    double sLow = s - reach < -1.0 ? -1.0 : s - reach;
    double sHigh = s + reach > 1.0 ? 1.0 : s + reach;
    *lowRow = RowOfValue(sHigh, top, height);
    *highRow = RowOfValue(sLow, top, height);
}

/* Spans this short are settled column by column when the span as a whole is
   not settled at once. */
enum { CURVE_LEAF_COLUMNS = 16 };

static void SettleColumns(const CurveRowsRequest* request, int x0, int x1, int* rows) {
    for (int x = x0; x < x1; x++) {
        double a = CurveArgument(request->width, request->phase, request->curve, x);
        double s = 0;
        long long low = 0, high = 1;
        if (FastSine(a, &s)) {
            RowRange(s, CURVE_SINE_BOUND, request->top, request->height, &low, &high);
        }
        if (low != high) {
            curveSineFallbacks++;
            low = RowOfValue(CrtSin(a), request->top, request->height);
        }
        rows[x - x0] = (int)low;
    }
}

/* A span of columns whose rows all agree is settled by one sine: the
   arguments grow with x, so every one lies within the span's width w of its
   middle, where the sine cannot differ by more than w. */
int CurveSpanRow(const CurveRowsRequest* request, int x0, int x1, int* row) {
    if (x1 - x0 < 2) {
        return 0;
    }
    double a0 = CurveArgument(request->width, request->phase, request->curve, x0);
    double a1 = CurveArgument(request->width, request->phase, request->curve, x1 - 1);
    double middle = 0.5 * (a0 + a1), s = 0;
    if (!FastSine(middle, &s)) {
        return 0;
    }
    /* The factor covers the rounding of the difference and the sums. */
    double reach = (a1 - a0) * 1.000001 + CURVE_SINE_BOUND;
    long long low = 0, high = 0;
    RowRange(s, reach, request->top, request->height, &low, &high);
    *row = (int)low;
    return low == high;
}

static void SettleSpan(const CurveRowsRequest* request, int x0, int x1, int* rows) {
    int row = 0;
    if (CurveSpanRow(request, x0, x1, &row)) {
        for (int x = x0; x < x1; x++) {
            rows[x - x0] = row;
        }
        return;
    }
    if (x1 - x0 <= CURVE_LEAF_COLUMNS) {
        SettleColumns(request, x0, x1, rows);
        return;
    }
    int split = x0 + (x1 - x0) / 2;
    SettleSpan(request, x0, split, rows);
    SettleSpan(request, split, x1, rows + (split - x0));
}

void CurveRows(const CurveRowsRequest* request, int x0, int x1, int* rows) {
    if (x0 < x1) {
        SettleSpan(request, x0, x1, rows);
    }
}
