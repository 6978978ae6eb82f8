#include "chart.h"

const int MonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int ClampMonth(int month) {
    return month < 1 ? 1 : month > 12 ? 12 : month;
}

/* Divisibility by 4 and not by 100; a zero remainder reads the same for
   negative years. */
static int IsLeapYear(long long year) {
    return year % 4 == 0 && year % 100 != 0;
}

static long long FloorDiv(long long value, long long divisor) {
    long long quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

/* Leap years from first to last, both included, counted in closed form so
   that a damaged year field cannot make the count walk billions of years. */
static long long LeapYearsBetween(long long first, long long last) {
    long long fours = FloorDiv(last, 4) - FloorDiv(first - 1, 4);
    long long hundreds = FloorDiv(last, 100) - FloorDiv(first - 1, 100);
    return fours - hundreds;
}

/* The low 32 bits of a count as a signed value, as 32-bit arithmetic would
   leave it; written out so that no conversion is implementation-defined. */
static int WrapToInt(long long value) {
    unsigned low = (unsigned)((unsigned long long)value & 0xFFFFFFFFu);
    if (low <= 0x7FFFFFFFu) {
        return (int)low;
    }
    return (int)(low - 0x80000000u) - 0x7FFFFFFF - 1;
}

int DaysFromBirth(int birthYear, int birthMonth, int birthDay, int targetYear, int targetMonth) {
    int bM = ClampMonth(birthMonth);
    int tM = ClampMonth(targetMonth);
    /* 64 bits: extreme days and years of a damaged file overflow 32. */
    long long n = (long long)MonthDays[bM] - birthDay + 2;
    if (targetYear != birthYear) {
        for (int m = bM + 1; m <= 12; m++) {
            n += MonthDays[m];
        }
        long long first = (long long)birthYear + 1;
        long long last = (long long)targetYear - 1;
        if (last >= first) {
            n += 365 * (last - first + 1) + LeapYearsBetween(first, last);
        }
        for (int m = 1; m <= tM - 1; m++) {
            n += MonthDays[m];
        }
    }
    if (IsLeapYear(birthYear) && bM <= 2) {
        n += 1;
    }
    if (IsLeapYear(targetYear) && tM >= 4) {
        n += 1;
    }
    return WrapToInt(n);
}

CyclePhaseSet CyclePhases(int n) {
    CyclePhaseSet phases;
    phases.physical = n % 23;
    phases.emotional = n % 28;
    phases.intellectual = n % 33;
    return phases;
}
