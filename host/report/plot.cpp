/* biohost info --plot: the month as a text chart in the terminal, drawn from
   the module's own curve code as the image is. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>

#include "plot.h"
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

void PrintPlot(const MonthReport* r, int width) {
    int days = r->monthDays;
    /* Each day gets as many columns as the width allows, at least one; the
       axis labels go first when they leave room for a column per day. */
    int axis = width >= AXIS_WIDTH + days ? AXIS_WIDTH : 0;
    int perDay = (width - axis) / days;
    perDay = perDay < 1 ? 1 : perDay;
    if (perDay * days > MAX_PLOT_WIDTH) {
        perDay = MAX_PLOT_WIDTH / days;
    }
    int columns = perDay * days;
    static char grid[PLOT_ROWS][MAX_PLOT_WIDTH + 1];
    for (int row = 0; row < PLOT_ROWS; row++) {
        memset(grid[row], row == PLOT_HALF ? '-' : ' ', (size_t)columns);
        grid[row][columns] = '\0';
    }
    /* Column x shows the curves at t = x / perDay days from the month's start,
       so a day's first column holds its value in the table. */
    for (int x = 0; x < columns; x++) {
        for (int c = 0; c < 3; c++) {
            double percent = CurveSine(&ChartCurves[c], r->phases[c], (double)x / perDay) * 100.0;
            char* cell = &grid[PlotRow(percent)][x];
            *cell = *cell == ' ' || *cell == '-' ? CYCLE_MARKS[c] : OVERLAP_MARK;
        }
    }
    Print(TEXT_OUT, L"birth date %d-%02d-%02d, month shown %d-%02d\n", r->birth[0], r->birth[1],
          r->birth[2], r->month[0], r->month[1]);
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
    for (int day = 1; day <= days; day++) {
        int crossing = 0;
        for (int c = 0; c < 3; c++) {
            if (IsCriticalDay(r, c, day)) {
                line[(day - 1) * perDay] = crossing++ ? OVERLAP_MARK : CYCLE_MARKS[c];
            }
        }
    }
    Print(TEXT_OUT, L"%hs%hs\n", axis > 0 ? "crit |" : "", line);
    memset(line, ' ', (size_t)columns);
    int labelStart = 0; /* the first column a label may start in */
    for (int day = 1; day <= days; day++) {
        int x = (day - 1) * perDay;
        char number[8];
        int length = snprintf(number, sizeof(number), "%d", day);
        if ((day == 1 || day % 5 == 0 || perDay >= 3) && x >= labelStart && x + length <= columns) {
            memcpy(line + x, number, (size_t)length);
            labelStart = x + length + 1;
        }
    }
    Print(TEXT_OUT, L"%hs%hs\n", axis > 0 ? "day  |" : "", line);
    Print(TEXT_OUT, L"P physical, E emotional, I intellectual, %hc two or more\n", OVERLAP_MARK);
    Print(TEXT_OUT, L"crit: the cycles that cross zero during the day\n");
}
