#ifndef BIOHOST_PLOT_H
#define BIOHOST_PLOT_H

#include "month_report.h"

/* The width to plot in: COLUMNS when it holds a number, else the console's
   window, else 80. */
int PlotWidth(void);
/* The month as a text chart at most width characters wide where the month's
   days fit: one column or more per day, the three cycles, the zero line and
   the critical days. */
void PrintPlot(const MonthReport* report, int width);

#endif
