#include <emmintrin.h>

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

static void SettleColumn(const CurveRowsRequest* request, int x, int* row) {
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
    *row = (int)low;
}

/* Lanes of 64 bits whose 32-bit k (in the low half of `k`) has `bit` set. */
static __m128d LanesWithBit(__m128i k, int bit) {
    __m128i wide = _mm_shuffle_epi32(k, _MM_SHUFFLE(1, 1, 0, 0));
    __m128i bits = _mm_and_si128(wide, _mm_set1_epi32(bit));
    return _mm_castsi128_pd(_mm_cmpeq_epi32(bits, _mm_set1_epi32(bit)));
}

/* The truncation of -value * height * 0.5 in each lane, as RowOfValue takes it. */
static __m128i TruncatedRows(__m128d value, __m128d height) {
    __m128d negated = _mm_xor_pd(value, _mm_set1_pd(-0.0));
    return _mm_cvttpd_epi32(_mm_mul_pd(_mm_mul_pd(negated, height), _mm_set1_pd(0.5)));
}

/* Columns x and x + 1 settled together: the arithmetic of CurveArgument,
   FastSine and RowRange in the two lanes of SSE2 registers, operation for
   operation, so each lane rounds as the scalar code does. Non-zero, with the
   rows, when both columns lie in the fast sine's domain and its bound leaves
   each one row; zero says nothing. */
static int SettleColumnPair(const CurveRowsRequest* request, int x, int rows[2]) {
    __m128d columns = _mm_set_pd((double)(x + 1), (double)x);
    __m128d t = _mm_mul_pd(_mm_div_pd(columns, _mm_set1_pd((double)(request->width - 1))),
                           _mm_set1_pd(31.0));
    __m128d a = _mm_mul_pd(_mm_add_pd(_mm_set1_pd((double)request->phase), t),
                           _mm_set1_pd(request->curve->step));
    __m128d inside = _mm_and_pd(_mm_cmpgt_pd(a, _mm_set1_pd(-FAST_SINE_DOMAIN)),
                                _mm_cmplt_pd(a, _mm_set1_pd(FAST_SINE_DOMAIN)));
    if (_mm_movemask_pd(inside) != 3) {
        return 0;
    }
    __m128d kf = _mm_mul_pd(a, _mm_set1_pd(TWO_OVER_PI));
    __m128d nonNegative = _mm_cmpge_pd(kf, _mm_setzero_pd());
    __m128d half = _mm_or_pd(_mm_and_pd(nonNegative, _mm_set1_pd(0.5)),
                             _mm_andnot_pd(nonNegative, _mm_set1_pd(-0.5)));
    __m128i k = _mm_cvttpd_epi32(_mm_add_pd(kf, half));
    __m128d kd = _mm_cvtepi32_pd(k);
    __m128d r = _mm_sub_pd(_mm_sub_pd(a, _mm_mul_pd(kd, _mm_set1_pd(PIO2_HI))),
                           _mm_mul_pd(kd, _mm_set1_pd(PIO2_LO)));
    __m128d z = _mm_mul_pd(r, r);
    __m128d c = _mm_add_pd(_mm_set1_pd(C14), _mm_mul_pd(z, _mm_set1_pd(C16)));
    c = _mm_add_pd(_mm_set1_pd(C12), _mm_mul_pd(z, c));
    c = _mm_add_pd(_mm_set1_pd(C10), _mm_mul_pd(z, c));
    c = _mm_add_pd(_mm_set1_pd(C8), _mm_mul_pd(z, c));
    c = _mm_add_pd(_mm_set1_pd(C6), _mm_mul_pd(z, c));
    c = _mm_add_pd(_mm_set1_pd(C4), _mm_mul_pd(z, c));
    __m128d cosine = _mm_add_pd(_mm_sub_pd(_mm_set1_pd(1.0), _mm_mul_pd(_mm_set1_pd(0.5), z)),
                                _mm_mul_pd(_mm_mul_pd(z, z), c));
    __m128d p = _mm_add_pd(_mm_set1_pd(S13), _mm_mul_pd(z, _mm_set1_pd(S15)));
    p = _mm_add_pd(_mm_set1_pd(S11), _mm_mul_pd(z, p));
    p = _mm_add_pd(_mm_set1_pd(S9), _mm_mul_pd(z, p));
    p = _mm_add_pd(_mm_set1_pd(S7), _mm_mul_pd(z, p));
    p = _mm_add_pd(_mm_set1_pd(S5), _mm_mul_pd(z, p));
    p = _mm_add_pd(_mm_set1_pd(S3), _mm_mul_pd(z, p));
    __m128d sine = _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, z), p));
    __m128d odd = LanesWithBit(k, 1);
    __m128d value = _mm_or_pd(_mm_and_pd(odd, cosine), _mm_andnot_pd(odd, sine));
    value = _mm_xor_pd(value, _mm_and_pd(LanesWithBit(k, 2), _mm_set1_pd(-0.0)));
    /* RowRange: the value moved by the bound, kept within [-1, 1]. */
    __m128d bound = _mm_set1_pd(CURVE_SINE_BOUND);
    __m128d lowValue = _mm_max_pd(_mm_sub_pd(value, bound), _mm_set1_pd(-1.0));
    __m128d highValue = _mm_min_pd(_mm_add_pd(value, bound), _mm_set1_pd(1.0));
    __m128d height = _mm_set1_pd((double)request->height);
    __m128i lowRows = TruncatedRows(highValue, height);
    __m128i highRows = TruncatedRows(lowValue, height);
    if ((_mm_movemask_epi8(_mm_cmpeq_epi32(lowRows, highRows)) & 0xFF) != 0xFF) {
        return 0;
    }
    /* The sum RowOfValue makes in 64 bits, kept to its low 32 as the cast to
       int keeps it. */
    unsigned offset = (unsigned)(request->height / 2) + (unsigned)request->top;
    rows[0] = (int)((unsigned)_mm_cvtsi128_si32(lowRows) + offset);
    rows[1] = (int)((unsigned)_mm_cvtsi128_si32(_mm_srli_si128(lowRows, 4)) + offset);
    return 1;
}

static void SettleColumns(const CurveRowsRequest* request, int x0, int x1, int* rows) {
    int x = x0;
    for (; x + 1 < x1; x += 2) {
        if (!SettleColumnPair(request, x, rows + (x - x0))) {
            SettleColumn(request, x, rows + (x - x0));
            SettleColumn(request, x + 1, rows + (x + 1 - x0));
        }
    }
    for (; x < x1; x++) {
        SettleColumn(request, x, rows + (x - x0));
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
