#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "chart/chart.h"
#include "image/crt_math.h"

/* The row the plain form gives: the runtime's sine at the column's t. */
static long long PlainRow(int width, int top, int height, int phase, const ChartCurve* curve,
                          int x) {
    double t = ((double)x / (double)(width - 1)) * 31.0;
    return (long long)(-CurveSine(curve, phase, t) * height * 0.5) + height / 2 + (long long)top;
}

/* Widths 2 to 300 and the usual larger ones, every phase of every curve,
   heights from one row to millions: the fast rows against the runtime's,
   and the fast sine within its stated bound of the runtime's at every
   argument. */
TEST(CurveRows, EveryColumnOfEveryPhaseIsTheRuntimesRow) {
    std::vector<int> widths;
    for (int w = 2; w <= 300; w++) {
        widths.push_back(w);
    }
    for (int w : {333, 600, 601, 641, 800, 1023, 1024, 1920, 2000, 4000, 8000}) {
        widths.push_back(w);
    }
    const struct {
        int top, height;
    } areas[] = {{0, 1},       {0, 2},       {5, 3},
                 {2, 7},       {80, 320},    {-40, 801},
                 {1200, 4800}, {0, 1 << 20}, {3, (1 << 24) + 1}};
    double worst = 0;
    long long wrong = 0, fallbacks = curveSineFallbacks;
    std::string first;
    std::vector<int> rows;
    std::vector<double> sines;
    for (int width : widths) {
        int columns = CurveColumnCount(width, 31);
        rows.resize(columns);
        sines.resize(columns);
        for (const ChartCurve& curve : ChartCurves) {
            for (int phase = -(curve.cycleDays - 1); phase <= curve.cycleDays - 1; phase++) {
                for (int x = 0; x < columns; x++) {
                    double a = CurveArgument(width, phase, &curve, x);
                    double fast = 0;
                    ASSERT_TRUE(FastSine(a, &fast)) << a;
                    sines[x] = CrtSin(a);
                    ASSERT_LE(fabs(sines[x]), 1.0) << a;
                    worst = fabs(fast - sines[x]) > worst ? fabs(fast - sines[x]) : worst;
                }
                for (const auto& area : areas) {
                    CurveRowsRequest request = {width, area.top, area.height, phase, &curve};
                    CurveRows(&request, 0, columns, rows.data());
                    for (int x = 0; x < columns; x++) {
                        long long expected =
                            (long long)(-sines[x] * area.height * 0.5) + area.height / 2 + area.top;
                        if (rows[x] != expected && wrong++ == 0) {
                            char text[160];
                            snprintf(text, sizeof(text),
                                     "width %d, cycle %d, phase %d, height %d, column %d: row %d, "
                                     "runtime %lld",
                                     width, curve.cycleDays, phase, area.height, x, rows[x],
                                     expected);
                            first = text;
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(0, wrong) << "first: " << first;
    /* The fast sine's bound plus one unit in the last place of the runtime's. */
    EXPECT_LE(worst, FAST_SINE_ERROR + 2.3e-16);
    printf("largest difference from the runtime's sine %.3g; %lld columns took the runtime's\n",
           worst, curveSineFallbacks - fallbacks);
}

/* The first column past the month is the first whose t exceeds its length,
   and a single column has no curve. */
TEST(CurveRows, ColumnCountEndsWhereTheMonthEnds) {
    for (int width : {1, 2, 3, 31, 32, 100, 599, 600, 601, 8000, 1 << 24}) {
        for (int month : {28, 30, 31}) {
            SCOPED_TRACE(std::to_string(width) + " columns, " + std::to_string(month) + " days");
            int expected = 0;
            while (expected < width) {
                double t = ((double)expected / (double)(width - 1)) * 31.0;
                if (t > month || isnan(t)) {
                    break;
                }
                expected++;
            }
            EXPECT_EQ(expected, CurveColumnCount(width, month));
        }
    }
}

/* Where the sine is exactly 1 the value lies on a row boundary: the fast
   sine cannot settle it, the runtime's sine is asked and its row kept. */
TEST(CurveRows, AValueOnARowBoundaryTakesTheRuntimesSine) {
    /* At width 32, t is the column itself: column 1 is the angle pi / 2. */
    const ChartCurve quarter = {4, 1.5707963267948966, 0, 0, 0};
    ASSERT_EQ(1.0, CrtSin(quarter.step));
    const int heights[] = {2, 4, 320, 4800};
    for (int height : heights) {
        SCOPED_TRACE("height " + std::to_string(height));
        CurveRowsRequest request = {32, 10, height, 0, &quarter};
        int rows[31];
        long long before = curveSineFallbacks;
        CurveRows(&request, 0, 31, rows);
        EXPECT_GE(curveSineFallbacks - before, 1);
        for (int x = 0; x < 31; x++) {
            ASSERT_EQ(PlainRow(32, 10, height, 0, &quarter, x), rows[x]) << "column " << x;
        }
    }
}

/* One-row areas and wide images settle long spans at once: the rows are the
   runtime's all the same. */
TEST(CurveRows, SpansOfOneRowAreTheRuntimesRows) {
    const struct {
        int width, top, height;
    } shapes[] = {{100000, 0, 1}, {100000, 7, 2}, {50000, 3, 5}, {20000, 0, 40}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        int columns = CurveColumnCount(shape.width, 30);
        std::vector<int> rows(columns);
        for (const ChartCurve& curve : ChartCurves) {
            CurveRowsRequest request = {shape.width, shape.top, shape.height, 5, &curve};
            CurveRows(&request, 0, columns, rows.data());
            for (int x = 0; x < columns; x++) {
                ASSERT_EQ(PlainRow(shape.width, shape.top, shape.height, 5, &curve, x), rows[x])
                    << "column " << x;
            }
        }
    }
}

TEST(FastSine, RefusesArgumentsOutsideItsRange) {
    double s = 7;
    for (double x : {FAST_SINE_DOMAIN, -FAST_SINE_DOMAIN, 1e300, (double)NAN, (double)INFINITY}) {
        EXPECT_EQ(0, FastSine(x, &s)) << x;
    }
    EXPECT_EQ(7, s);
    ASSERT_EQ(1, FastSine(FAST_SINE_DOMAIN * 0.999, &s));
    EXPECT_NEAR(CrtSin(FAST_SINE_DOMAIN * 0.999), s, FAST_SINE_ERROR + 2.3e-16);
}
