/* The view's status text, apart from any window, so that it can be checked
   without a display. The chart's geometry is the module's own. */
#include <math.h>

#include <iterator>

#include "view_status.h"
#include "../gregorian.h"
#include "../language.h"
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
    Append(text, size, &used, Text(IDS_STATUS_DAY), Text(IDS_WEEKDAY_SUNDAY + r->weekday[day]),
           r->month[0], month, day, day, r->monthDays);
    for (int c = 0; c < 3; c++) {
        wchar_t percent[32];
        FormatPercent(CyclePercent(r, c, t), percent, std::size(percent));
        Append(text, size, &used, L"%ls", c == 0 ? L"" : L"   ");
        Append(text, size, &used, Text(IDS_STATUS_CYCLE), Text(IDS_CYCLE_PHYSICAL + c), percent);
    }
    const wchar_t* separator = Text(IDS_STATUS_CROSSING);
    for (int c = 0; c < 3; c++) {
        if (IsCriticalDay(r, c, day)) {
            Append(text, size, &used, L"%ls%ls", separator, Text(IDS_CYCLE_PHYSICAL + c));
            separator = L", ";
        }
    }
}

/* "June 2000: 30 days, day count ..." and each cycle's critical days. */
static void MonthStatus(const MonthReport* r, wchar_t* text, size_t size) {
    int month = ReportMonth(r);
    wchar_t heading[64];
    size_t headingUsed = 0;
    heading[0] = 0;
    Append(heading, std::size(heading), &headingUsed, Text(IDS_MONTH_HEADING_JANUARY + month - 1),
           r->month[0]);
    size_t used = 0;
    Append(text, size, &used, Text(IDS_STATUS_MONTH), heading, r->monthDays, r->dayCount,
           r->birth[0], r->birth[1], r->birth[2]);
    for (int c = 0; c < 3; c++) {
        Append(text, size, &used, L"%ls %ls", c == 0 ? L"" : L";", Text(IDS_CYCLE_PHYSICAL + c));
        if (r->criticalCount[c] == 0) {
            Append(text, size, &used, L"%ls", Text(IDS_STATUS_NONE));
        }
        /* The month's short name once per cycle: "Jun 7, 18". */
        for (int i = 0; i < r->criticalCount[c]; i++) {
            if (i == 0) {
                Append(text, size, &used, Text(IDS_STATUS_FIRST_CRITICAL),
                       Text(IDS_MONTH_SHORT_JANUARY + month - 1), r->critical[c][i]);
            } else {
                Append(text, size, &used, Text(IDS_STATUS_NEXT_CRITICAL), r->critical[c][i]);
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
