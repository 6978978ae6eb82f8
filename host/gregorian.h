#ifndef BIOHOST_GREGORIAN_H
#define BIOHOST_GREGORIAN_H

/* The real (proleptic Gregorian) calendar, for what biohost checks and
   names; the chart's own day count is the module's calendar. */
int IsLeapYear(int year);
/* Days of the month in the real calendar; month 1 to 12. */
int RealMonthDays(int year, int month);
/* 0 Sunday to 6 Saturday; any year, month 1 to 12. */
int Weekday(int year, int month, int day);
extern const wchar_t* const WEEKDAY_NAMES[7];
extern const wchar_t* const MONTH_NAMES[13]; /* [1] is January */

#endif
