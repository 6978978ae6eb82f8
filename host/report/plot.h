#ifndef BIOHOST_PLOT_H
#define BIOHOST_PLOT_H

#include "day_reading.h"
#include "month_report.h"

/* The width to plot in: COLUMNS when it holds a number, else the console's
   window, else 80. */
int PlotWidth(void);
/* The month as a text chart at most width characters wide where the month's
   days fit: one column or more per day, the three cycles, the zero line and
   the critical days. */
void PrintPlot(const MonthReport* report, int width);
/* A span of days the same way, each day drawn from its month's chart, in
   bands one under another when the days do not fit the width. */
void PrintSpanPlot(const SpanReport* report, int width);

#endif
