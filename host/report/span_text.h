#ifndef BIOHOST_SPAN_TEXT_H
#define BIOHOST_SPAN_TEXT_H

#include "day_reading.h"

/* info --from's report forms. The CSV lines are those of the month form, so
   a span's lines are its months' lines; the field names of JSON and CSV are
   a format, never translated. */
void PrintSpanTable(const SpanReport* report);
void PrintSpanJson(const SpanReport* report);
void PrintSpanCsv(const SpanReport* report);

/* The names of the cycles critical on the day, separated by between
   ("physical, emotional"); empty for none. CriticalNames gives the names of
   the machine-readable forms, ShownCriticalNames those of the chosen
   language. */
void CriticalNames(const ReportDay* day, const wchar_t* between, wchar_t* text, size_t size);
void ShownCriticalNames(const ReportDay* day, const wchar_t* between, wchar_t* text, size_t size);

#endif
