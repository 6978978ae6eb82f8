#ifndef BIOHOST_MONTH_REPORT_H
#define BIOHOST_MONTH_REPORT_H

#include <stddef.h>
#include <wchar.h>

/* The numbers of one month's chart, from the module's own calendar, phase
   and curve code, shared by info and the viewer's status bar. */
extern const wchar_t* const CYCLE_NAMES[3];

enum { MAX_MONTH_DAYS = 31 };

struct MonthReport {
    int birth[3], month[2];
    int monthDays, dayCount;
    int phases[3];
    double percent[3][MAX_MONTH_DAYS + 1]; /* [cycle][day], day 1 to monthDays */
    int weekday[MAX_MONTH_DAYS + 1];       /* 0 Sunday to 6 Saturday */
    /* Per cycle, the days on which the curve crosses the zero line (from the
       start of the day up to the start of the next), and the days whose value
       is a high or a low peak among its neighbours. */
    int critical[3][MAX_MONTH_DAYS], criticalCount[3];
    int high[3][MAX_MONTH_DAYS], highCount[3];
    int low[3][MAX_MONTH_DAYS], lowCount[3];
};

/* The report of the birth date and month in BioSettings. */
void BuildReport(MonthReport* report);

/* A cycle's value in percent at t days from the chart's left edge, as its
   curve follows it. */
double CyclePercent(const MonthReport* report, int cycle, double t);

/* Whether the cycle's curve crosses the zero line during the day. */
int IsCriticalDay(const MonthReport* report, int cycle, int day);

/* The month shown as its dates name it (the chart clamps it to 1 to 12). */
int ReportMonth(const MonthReport* report);

/* A percentage with one decimal; never "-0.0". */
void FormatPercent(double value, wchar_t* text, size_t size);

#endif
