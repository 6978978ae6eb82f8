/* biohost info --plot: the month or a span of days as a text chart in the terminal, drawn from
   the module's own curve code as the image is. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>

#include "plot.h"
#include "../language.h"
#include "../text_out.h"
#include "../../chart/chart.h"

/* Rows from +100 down to -100 percent: PLOT_HALF above the zero line, as
   many below. */
enum { PLOT_HALF = 8, PLOT_ROWS = 2 * PLOT_HALF + 1 };
/* "+100 |" before each row. */
enum { AXIS_WIDTH = 6 };
/* Enough for one terminal line of any sensible width. */
enum { MAX_PLOT_WIDTH = 1000 };

static const char CYCLE_MARKS[3] = {'P', 'E', 'I'};
static const char OVERLAP_MARK = '#';

int PlotWidth(void) {
    WCHAR value[16];
    DWORD length = GetEnvironmentVariableW(L"COLUMNS", value, (DWORD)std::size(value));
    if (length > 0 && length < std::size(value)) {
        int columns = _wtoi(value);
        if (columns > 0) {
            return columns;
        }
    }
    CONSOLE_SCREEN_BUFFER_INFO console;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &console)) {
        return console.srWindow.Right - console.srWindow.Left + 1;
    }
    return 80;
}

/* The row of a value in percent: 0 at +100, PLOT_HALF on the zero line. */
static int PlotRow(double percent) {
    double scaled = percent / 100.0 * PLOT_HALF;
    int above = (int)(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    int row = PLOT_HALF - above;
    return row < 0 ? 0 : row >= PLOT_ROWS ? PLOT_ROWS - 1 : row;
}

/* One day of a plot: its day of the month, its month chart's phases and the
   cycles that cross zero during it. */
struct PlotDay {
    int day;
    int phases[3];
    int critical[3];
};

/* Days days[0..count) as one chart: rows, the critical marks and the day
   numbers. */
static void PlotBand(const PlotDay* days, int count, int width) {
    /* Each day gets as many columns as the width allows, at least one; the
       axis labels go first when they leave room for a column per day. */
    int axis = width >= AXIS_WIDTH + count ? AXIS_WIDTH : 0;
    int perDay = (width - axis) / count;
    perDay = perDay < 1 ? 1 : perDay;
    if (perDay * count > MAX_PLOT_WIDTH) {
        perDay = MAX_PLOT_WIDTH / count;
    }
    int columns = perDay * count;
    static char grid[PLOT_ROWS][MAX_PLOT_WIDTH + 1];
    for (int row = 0; row < PLOT_ROWS; row++) {
        memset(grid[row], row == PLOT_HALF ? '-' : ' ', (size_t)columns);
        grid[row][columns] = '\0';
    }
    /* Column x shows the curves of its day's month at the month chart's
       column of the same place: t = x' / perDay days from the month's start
       with x' the column a plot of that month alone gives it, so a day's
       first column holds its value in the table. */
    for (int x = 0; x < columns; x++) {
        const PlotDay* day = &days[x / perDay];
        int monthColumn = (day->day - 1) * perDay + x % perDay;
        for (int c = 0; c < 3; c++) {
            double percent =
                CurveSine(&ChartCurves[c], day->phases[c], (double)monthColumn / perDay) * 100.0;
            char* cell = &grid[PlotRow(percent)][x];
            *cell = *cell == ' ' || *cell == '-' ? CYCLE_MARKS[c] : OVERLAP_MARK;
        }
    }
    for (int row = 0; row < PLOT_ROWS; row++) {
        if (axis > 0) {
            const char* label = row == 0               ? "+100 |"
                                : row == PLOT_HALF     ? "   0 |"
                                : row == PLOT_ROWS - 1 ? "-100 |"
                                                       : "     |";
            Print(TEXT_OUT, L"%hs", label);
        }
        Print(TEXT_OUT, L"%hs\n", grid[row]);
    }
    /* Under each day's first column: the marks of the cycles that cross zero
       during it, then the day numbers where they fit. */
    static char line[MAX_PLOT_WIDTH + 1];
    memset(line, ' ', (size_t)columns);
    line[columns] = '\0';
    for (int i = 0; i < count; i++) {
        int crossing = 0;
        for (int c = 0; c < 3; c++) {
            if (days[i].critical[c]) {
                line[i * perDay] = crossing++ ? OVERLAP_MARK : CYCLE_MARKS[c];
            }
        }
    }
    Print(TEXT_OUT, L"%hs%hs\n", axis > 0 ? "crit |" : "", line);
    memset(line, ' ', (size_t)columns);
    int labelStart = 0; /* the first column a label may start in */
    for (int i = 0; i < count; i++) {
        int x = i * perDay;
        int day = days[i].day;
        char number[8];
        int length = snprintf(number, sizeof(number), "%d", day);
        if ((i == 0 || day == 1 || day % 5 == 0 || perDay >= 3) && x >= labelStart &&
            x + length <= columns) {
            memcpy(line + x, number, (size_t)length);
            labelStart = x + length + 1;
        }
    }
    Print(TEXT_OUT, L"%hs%hs\n", axis > 0 ? "day  |" : "", line);
}

/* The days as bands one under another, each as wide as the width allows
   with a column per day (a month always in one), then the legend. */
static void PlotDays(const PlotDay* days, int count, int width) {
    int bandDays = width - AXIS_WIDTH > MAX_MONTH_DAYS ? width - AXIS_WIDTH : MAX_MONTH_DAYS;
    bandDays = bandDays > MAX_PLOT_WIDTH ? MAX_PLOT_WIDTH : bandDays;
    for (int first = 0; first < count; first += bandDays) {
        if (first > 0) {
            Print(TEXT_OUT, L"\n");
        }
        PlotBand(days + first, count - first < bandDays ? count - first : bandDays, width);
    }
    Print(TEXT_OUT, Text(IDS_PLOT_LEGEND), OVERLAP_MARK);
    Print(TEXT_OUT, Text(IDS_PLOT_CRIT_LEGEND));
}

void PrintPlot(const MonthReport* r, int width) {
    static PlotDay days[MAX_MONTH_DAYS];
    for (int day = 1; day <= r->monthDays; day++) {
        PlotDay* d = &days[day - 1];
        d->day = day;
        for (int c = 0; c < 3; c++) {
            d->phases[c] = r->phases[c];
            d->critical[c] = IsCriticalDay(r, c, day);
        }
    }
    Print(TEXT_OUT, Text(IDS_PLOT_HEADING), r->birth[0], r->birth[1], r->birth[2], r->month[0],
          r->month[1]);
    PlotDays(days, r->monthDays, width);
}

void PrintSpanPlot(const SpanReport* r, int width) {
    static PlotDay days[MAX_SPAN_DAYS];
    for (int i = 0; i < r->dayTotal; i++) {
        const ReportDay* day = &r->day[i];
        days[i].day = day->date[2];
        for (int c = 0; c < 3; c++) {
            days[i].phases[c] = day->phases[c];
            days[i].critical[c] = day->value[c].critical;
        }
    }
    const int* from = r->day[0].date;
    const int* to = r->day[r->dayTotal - 1].date;
    Print(TEXT_OUT, Text(IDS_PLOT_SPAN_HEADING), r->birth[0], r->birth[1], r->birth[2], from[0],
          from[1], from[2], to[0], to[1], to[2]);
    PlotDays(days, r->dayTotal, width);
}
