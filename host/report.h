#ifndef BIOHOST_REPORT_H
#define BIOHOST_REPORT_H

#include <stddef.h>

/* One month's numbers as the chart draws them, shared by info's forms. */
enum { MAX_MONTH_DAYS = 31 };

extern const char* const CYCLE_NAMES[3]; /* physical, emotional, intellectual */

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

/* A percentage with one decimal; never "-0.0". */
void FormatPercent(double value, char* text, size_t size);

/* The width to plot in: COLUMNS when it holds a number, else the console's
   window, else 80. */
int PlotWidth(void);
/* The month as a text chart at most width characters wide where the month's
   days fit: one column or more per day, the three cycles, the zero line and
   the critical days. */
void PrintPlot(const MonthReport* report, int width);

#endif
