/*
 * Declares the printers that write a filled month report to the text output.
 */
#ifndef BIOHOST_MONTH_TEXT_H
#define BIOHOST_MONTH_TEXT_H

#include "month_report.h"

void PrintTable(const MonthReport* report);
void PrintJson(const MonthReport* report);
void PrintCsv(const MonthReport* report);

#endif
