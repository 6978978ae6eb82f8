/* The view's status text, apart from any window, so that it can be checked
   without a display. The chart's geometry is the module's own. */
#include <math.h>

#include "view_status.h"
#include "../gregorian.h"
#include "../text_out.h"
#include "../../chart/chart.h"

/* "Tue 2000-06-13, day 13 of 30" and the three values at t days from the
   chart's left edge, as the curves are drawn there. */
static void DayStatus(const MonthReport* r, double t, wchar_t* text, size_t size) {
    int month = ReportMonth(r);
    /* t runs from the start of day 1 to the end of the last day, which is
       where the curves end. */
    int day = (int)t + 1;
    if (day > r->monthDays) {
        day = r->monthDays;
    }
    size_t used = 0;
    Append(text, size, &used, L"%ls %04d-%02d-%02d, day %d of %d\r\n",
           WEEKDAY_NAMES[r->weekday[day]], r->month[0], month, day, day, r->monthDays);
    for (int c = 0; c < 3; c++) {
        wchar_t percent[32];
        FormatPercent(CyclePercent(r, c, t), percent, sizeof(percent) / sizeof(percent[0]));
        Append(text, size, &used, L"%ls%ls %ls%%", c == 0 ? L"" : L"   ", CYCLE_NAMES[c], percent);
    }
    const wchar_t* separator = L"   crossing zero: ";
    for (int c = 0; c < 3; c++) {
        if (IsCriticalDay(r, c, day)) {
            Append(text, size, &used, L"%ls%ls", separator, CYCLE_NAMES[c]);
            separator = L", ";
        }
    }
}

/* "June 2000: 30 days, day count ..." and each cycle's critical days. */
static void MonthStatus(const MonthReport* r, wchar_t* text, size_t size) {
    const wchar_t* monthName = MONTH_NAMES[ReportMonth(r)];
    size_t used = 0;
    Append(text, size, &used,
           L"%ls %04d: %d days, day count %d from the birth date %04d-%02d-%02d\r\ncritical days:",
           monthName, r->month[0], r->monthDays, r->dayCount, r->birth[0], r->birth[1],
           r->birth[2]);
    for (int c = 0; c < 3; c++) {
        Append(text, size, &used, L"%ls %ls", c == 0 ? L"" : L";", CYCLE_NAMES[c]);
        if (r->criticalCount[c] == 0) {
            Append(text, size, &used, L" none");
        }
        /* The month's abbreviation once per cycle: "Jun 7, 18". */
        for (int i = 0; i < r->criticalCount[c]; i++) {
            if (i == 0) {
                Append(text, size, &used, L" %.3ls %d", monthName, r->critical[c][i]);
            } else {
                Append(text, size, &used, L", %d", r->critical[c][i]);
            }
        }
    }
}

void FormatViewStatus(const MonthReport* report, int width, int height, const PointerPlace* pointer,
                      wchar_t* text, size_t size) {
    text[0] = 0;
    if (width <= 0 || height <= 0) {
        return;
    }
    double t = ColumnDays(pointer->x, width);
    if (pointer->inside && pointer->x >= 0 && pointer->x < width &&
        pointer->y >= ChartTop(height) && pointer->y < height && !isnan(t) &&
        t <= report->monthDays) {
        DayStatus(report, t, text, size);
    } else {
        MonthStatus(report, text, size);
    }
}
