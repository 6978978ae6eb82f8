/*
 * Converts between dates and day numbers counted from 1970-01-01, working in eras of 400 years, or
 * 146097 days, in both directions. DateOfDayNumber undoes DayNumber, and Weekday takes the day
 * number's remainder by 7. Nothing here checks its input: a month has to be 1 to 12.
 */
#include "gregorian.h"

const wchar_t* const WEEKDAY_NAMES[7] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};

int IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int RealMonthDays(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int Weekday(int year, int month, int day) {
    /* 1970-01-01 was a Thursday. */
    long long weekday = (DayNumber(year, month, day) + 4) % 7;
    return (int)(weekday < 0 ? weekday + 7 : weekday);
}

long long DayNumber(int year, int month, int day) {
    /* Counted with March first, so that the leap day ends a year. */
    long long y = (long long)year - (month < 3);
    long long m = month < 3 ? month + 9 : month - 3;
    // Rounds down for negative years too: y = -1 gives -400 / 400 = -1, which keeps yearOfEra
    // within 0 to 399.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yearOfEra = y - era * 400;
    long long dayOfYear = (153 * m + 2) / 5 + day - 1;
    long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void DateOfDayNumber(long long dayNumber, int* date) {
    long long z = dayNumber + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long dayOfEra = z - era * 146097;
    // The corrections take out the leap days: the era's last day, 146096, gives 145999 / 365 = 399
    // and not 400.
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long m = (5 * dayOfYear + 2) / 153;
    date[2] = (int)(dayOfYear - (153 * m + 2) / 5 + 1);
    date[1] = (int)(m < 10 ? m + 3 : m - 9);
    date[0] = (int)(yearOfEra + era * 400 + (date[1] <= 2));
}
