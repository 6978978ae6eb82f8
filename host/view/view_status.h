#ifndef BIOHOST_VIEW_STATUS_H
#define BIOHOST_VIEW_STATUS_H

#include <stddef.h>
#include <wchar.h>

#include "../report/month_report.h"

/* Where the pointer is over the image shown. */
struct PointerPlace {
    int inside; /* over the window's client area */
    int x, y;   /* client coordinates; y 0 is the image's top row */
};

/* The status bar's two lines for a chart of width x height showing the
   report's month: over the chart area, the day under the pointer with the
   three cycles there; over the bands, past the curves' end or outside the
   image, the month's summary and critical days. Lines end in CR LF, as a
   static control breaks them. */
void FormatViewStatus(const MonthReport* report, int width, int height, const PointerPlace* pointer,
                      wchar_t* text, size_t size);

#endif
