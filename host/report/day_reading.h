#ifndef BIOHOST_DAY_READING_H
#define BIOHOST_DAY_READING_H

#include <stddef.h>
#include <wchar.h>

#include "../command_line.h"

/* One cycle on one day of a month's chart: its value in percent at the
   start of the day, and whether the day is critical (the value is zero or
   the curve is on the other side of the line by the start of the next day),
   a high peak or a low peak among its neighbours, and whether the curve
   rises into the next day. */
struct DayValue {
    double percent;
    int critical, high, low, rising;
};

/* Day `day` of a month chart whose cycle has the given phase: the chart's
   position day - 1 days from its left edge. A day past the month's end
   (February 29: the module's February has 28 days) continues the month's
   curve. */
void ChartDayValue(int cycle, int phase, int day, DayValue* value);

/* A day of the real calendar as the chart of its month shows it. */
struct ReportDay {
    int date[3]; /* year, month, day */
    int weekday; /* 0 Sunday to 6 Saturday */
    int phases[3];
    long long dayCount;       /* the module's: to its month's start, plus the days before */
    long long gregorianCount; /* real days from the birth date */
    DayValue value[3];
};

/* The birth date and the day with that day number (see DayNumber). */
void ReadDay(const int* birth, long long dayNumber, ReportDay* day);

/* Consecutive days of the real calendar, each as its month's chart shows it. */
struct SpanReport {
    int birth[3];
    int dayTotal;
    ReportDay day[MAX_SPAN_DAYS];
};

void BuildSpanReport(const int* birth, const int* from, int dayTotal, SpanReport* report);

/* "YYYY-MM-DD" */
void FormatDate(const int* date, wchar_t* text, size_t size);

/* The line that says how the module's day count to a day differs from the
   real count, when it does: into text, and 1; 0 when they agree or the day
   comes before the birth. */
int CalendarNote(long long dayCount, long long gregorianCount, const int* date, wchar_t* text,
                 size_t size);
/* The same for a span: how many of its days from the birth on differ, and
   by how much. */
int SpanCalendarNote(const SpanReport* report, wchar_t* text, size_t size);

/* Whether a real date's fields (year within the module's years) name a day. */
int IsRealDate(const int* date);

/* One warning line on stderr when the birth date comes after the last day
   shown, both real dates; what names that day ("the month shown 2000-06"). */
void WarnBirthAfter(const int* birth, const int* lastDay, const wchar_t* what);

#endif
