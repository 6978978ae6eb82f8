#include <gtest/gtest.h>

#include <climits>

#include "chart/chart.h"

struct CountCase {
    const char* name;
    int bY, bM, bD, tY, tM;
    int n;
    int p23, p28, p33;
};

static void ExpectCount(const CountCase& c) {
    SCOPED_TRACE(c.name);
    int n = DaysFromBirth(c.bY, c.bM, c.bD, c.tY, c.tM);
    EXPECT_EQ(c.n, n);
    CyclePhaseSet phases = CyclePhases(n);
    EXPECT_EQ(c.p23, phases.physical);
    EXPECT_EQ(c.p28, phases.emotional);
    EXPECT_EQ(c.p33, phases.intellectual);
}

TEST(DaysFromBirth, CountsAndPhasesByTheModulesCalendar) {
    const CountCase cases[] = {
        {"default chart", 1970, 7, 6, 2000, 6, 10923, 21, 3, 0},
        {"default man", 1970, 7, 6, 1998, 12, 10376, 3, 16, 14},
        {"default woman", 1996, 11, 16, 1998, 12, 746, 10, 18, 20},
        {"same year", 1970, 7, 6, 1970, 12, 27, 4, 27, 27},
        {"same year, both adjustments", 1996, 1, 15, 1996, 5, 20, 20, 20, 20},
        {"same year from 29 February", 1996, 2, 29, 1996, 6, 3, 3, 3, 3},
        {"leap target, March", 1990, 5, 10, 2004, 3, 5043, 6, 3, 27},
        {"leap target, April", 1990, 5, 10, 2004, 4, 5075, 15, 7, 26},
        {"2000 is a common year", 1999, 12, 31, 2001, 1, 367, 22, 3, 4},
        {"leap birth year, January", 1904, 1, 1, 1905, 1, 367, 22, 3, 4},
        {"target before birth", 2000, 5, 10, 1990, 1, 237, 7, 13, 6},
        {"day beyond the month", 1990, 2, 31, 1990, 6, -1, -1, -1, -1},
    };
    for (const CountCase& c : cases) {
        ExpectCount(c);
    }
}

TEST(DaysFromBirth, MonthTable) {
    const int expected[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 0; m <= 12; m++) {
        EXPECT_EQ(expected[m], MonthDays[m]) << "month " << m;
    }
}

/* The count as the calendar rules state it: every whole year walked one by
   one, each month added from the table. */
static long long WalkedCount(int bY, int bM, int bD, int tY, int tM) {
    long long n = MonthDays[bM] - bD + 2;
    auto leap = [](long long y) { return y % 4 == 0 && y % 100 != 0; };
    if (tY != bY) {
        for (int m = bM + 1; m <= 12; m++) {
            n += MonthDays[m];
        }
        for (long long y = (long long)bY + 1; y <= (long long)tY - 1; y++) {
            n += leap(y) ? 366 : 365;
        }
        for (int m = 1; m <= tM - 1; m++) {
            n += MonthDays[m];
        }
    }
    if (leap(bY) && bM <= 2) {
        n += 1;
    }
    if (leap(tY) && tM >= 4) {
        n += 1;
    }
    return n;
}

/* The closed-form leap-year count against the walk: every birth year from
   -1200 to 3200 with every target from two years before to past a whole
   400-year cycle after it, and to the ends of the editors' range. */
TEST(DaysFromBirth, MatchesTheYearByYearWalk) {
    int mismatches = 0;
    long long checked = 0;
    for (int bY = -1200; bY <= 3200; bY++) {
        for (int offset = -2; offset <= 410; offset++) {
            const int targets[3] = {bY + offset, 1, 3000};
            for (int k = 0; k < (offset == 0 ? 3 : 1); k++) {
                int tY = targets[k];
                unsigned mix = (unsigned)(bY * 7919 + tY * 104729 + offset * 31);
                int bM = (int)(mix % 12) + 1;
                int tM = (int)(mix / 12 % 12) + 1;
                int bD = (int)(mix / 144 % 31) + 1;
                long long expected = WalkedCount(bY, bM, bD, tY, tM);
                int n = DaysFromBirth(bY, bM, bD, tY, tM);
                checked++;
                if (n != expected && mismatches++ < 10) {
                    ADD_FAILURE() << bY << "-" << bM << "-" << bD << " to " << tY << "-" << tM
                                  << ": got " << n << ", walk gives " << expected;
                }
            }
        }
    }
    EXPECT_EQ(0, mismatches) << "of " << checked << " dates";
}

/* Every month of every day of the editors' range, on a few year pairs that
   exercise both leap adjustments. */
TEST(DaysFromBirth, MatchesTheWalkForAllMonthsAndDays) {
    const int years[][2] = {{1996, 1996}, {1996, 2004}, {2003, 1996}, {1900, 2000}, {1, 3000}};
    for (const auto& pair : years) {
        for (int bM = 1; bM <= 12; bM++) {
            for (int bD = 1; bD <= 31; bD++) {
                for (int tM = 1; tM <= 12; tM++) {
                    ASSERT_EQ(WalkedCount(pair[0], bM, bD, pair[1], tM),
                              DaysFromBirth(pair[0], bM, bD, pair[1], tM))
                        << pair[0] << "-" << bM << "-" << bD << " to " << pair[1] << "-" << tM;
                }
            }
        }
    }
}

TEST(DaysFromBirth, MonthsOutsideTheTableAreClamped) {
    const int months[][2] = {{13, 12}, {0, 1}, {-7, 1}, {INT_MIN, 1}, {INT_MAX, 12}};
    for (const auto& m : months) {
        EXPECT_EQ(DaysFromBirth(1970, m[1], 6, 2000, 6), DaysFromBirth(1970, m[0], 6, 2000, 6))
            << "birth month " << m[0];
        EXPECT_EQ(DaysFromBirth(1970, 7, 6, 2000, m[1]), DaysFromBirth(1970, 7, 6, 2000, m[0]))
            << "target month " << m[0];
        EXPECT_EQ(m[1], ClampMonth(m[0])) << "month " << m[0];
    }
}

/* Fields a damaged settings file can hold. The count is exact in 64 bits and
   then keeps its low 32 bits; the values were worked out independently with
   arbitrary-precision integers. Runs in bounded time and, in the checked
   build, without any signed overflow. */
TEST(DaysFromBirth, ExtremeFieldsWrapWithoutOverflow) {
    const CountCase cases[] = {
        {"years of two billion", -2000000000, 13, 1, 2000000000, -7, 671119027, 3, 19, 7},
        {"target long before birth", 2000000000, 0, -2000000000, -2000000000, 13, 2000000701, 5, 13,
         28},
        {"whole range upwards", INT_MIN, -7, INT_MIN, INT_MAX, 0, -1116691860, 0, -4, -9},
        {"whole range downwards", INT_MAX, 12, INT_MAX, INT_MIN, 1, -2147483614, -18, -10, -1},
        {"largest day", INT_MIN, 1, INT_MAX, INT_MAX, 12, -1116691525, -10, -5, -4},
    };
    for (const CountCase& c : cases) {
        ExpectCount(c);
    }
    CyclePhaseSet lowest = CyclePhases(INT_MIN);
    EXPECT_EQ(-6, lowest.physical);
    EXPECT_EQ(-16, lowest.emotional);
    EXPECT_EQ(-2, lowest.intellectual);
}
