#ifndef BIOHOST_GREGORIAN_H
#define BIOHOST_GREGORIAN_H

/* The real (proleptic Gregorian) calendar, for what biohost checks and
   names; the chart's own day count is the module's calendar. */
int IsLeapYear(int year);
/* Days of the month in the real calendar; month 1 to 12. */
int RealMonthDays(int year, int month);
/* 0 Sunday to 6 Saturday; any year, month 1 to 12. */
int Weekday(int year, int month, int day);
/* Days from 1970-01-01 to the date (negative before it); the day may run
   past its month's end, which counts on into the next. */
long long DayNumber(int year, int month, int day);
/* The date of a day number: year, month 1 to 12, day into date[0..2]. */
void DateOfDayNumber(long long dayNumber, int* date);
extern const wchar_t* const WEEKDAY_NAMES[7];

#endif
