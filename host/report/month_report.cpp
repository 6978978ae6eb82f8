/* The month's numbers as the chart draws them: everything comes from the
   module's own calendar, phase and curve code. */
#include <stdio.h>
#include <wchar.h>

#include "month_report.h"
#include "day_reading.h"
#include "../gregorian.h"
#include "../../chart/chart.h"
#include "../../settings/settings.h"

const wchar_t* const CYCLE_NAMES[3] = {L"physical", L"emotional", L"intellectual"};

double CyclePercent(const MonthReport* report, int cycle, double t) {
    return CurveSine(&ChartCurves[cycle], report->phases[cycle], t) * 100.0;
}

int ReportMonth(const MonthReport* report) {
    return ClampMonth(report->month[1]);
}

void BuildReport(MonthReport* report) {
    const BioSettingsRecord* s = &BioSettings;
    report->birth[0] = s->birthYear;
    report->birth[1] = s->birthMonth;
    report->birth[2] = s->birthDay;
    report->month[0] = s->viewYear;
    report->month[1] = s->viewMonth;
    report->monthDays = MonthDays[ClampMonth(s->viewMonth)];
    for (int day = 1; day <= report->monthDays; day++) {
        report->weekday[day] = Weekday(s->viewYear, ClampMonth(s->viewMonth), day);
    }
    report->dayCount =
        DaysFromBirth(s->birthYear, s->birthMonth, s->birthDay, s->viewYear, s->viewMonth);
    CyclePhaseSet phases = CyclePhases(report->dayCount);
    report->phases[0] = phases.physical;
    report->phases[1] = phases.emotional;
    report->phases[2] = phases.intellectual;
    /* Day d of the month is the chart's column at t = d - 1 days from its left
       edge: the day count runs to the start of the month, so the first day
       starts at the left edge and the last one ends where the curves end. */
    for (int c = 0; c < 3; c++) {
        report->criticalCount[c] = report->highCount[c] = report->lowCount[c] = 0;
        for (int day = 1; day <= report->monthDays; day++) {
            DayValue value;
            ChartDayValue(c, report->phases[c], day, &value);
            report->percent[c][day] = value.percent;
            if (value.critical) {
                report->critical[c][report->criticalCount[c]++] = day;
            }
            if (value.high) {
                report->high[c][report->highCount[c]++] = day;
            }
            if (value.low) {
                report->low[c][report->lowCount[c]++] = day;
            }
        }
    }
}

int IsCriticalDay(const MonthReport* report, int cycle, int day) {
    for (int i = 0; i < report->criticalCount[cycle]; i++) {
        if (report->critical[cycle][i] == day) {
            return 1;
        }
    }
    return 0;
}

void FormatPercent(double value, wchar_t* text, size_t size) {
    _snwprintf(text, size, L"%.1f", value);
    text[size - 1] = 0;
    /* A value just below zero rounds to zero, which has no sign. */
    if (!wcscmp(text, L"-0.0")) {
        _snwprintf(text, size, L"0.0");
    }
}
