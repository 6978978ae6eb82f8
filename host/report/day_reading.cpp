/* A day's numbers as the chart of its month draws them, from the module's own
   calendar, phase and curve code; the real calendar names the days. */
#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "day_reading.h"
#include "../gregorian.h"
#include "../language.h"
#include "../text_out.h"
#include "../../chart/chart.h"
#include "../../settings/settings.h"

// Turns a birth date and a real calendar day into the values the chart of that day's month shows.
// ReadDay finds the date, takes the phases at the month's start and has ChartDayValue sample each
// curve at the starts of the day and its two neighbours; BuildSpanReport repeats this for
// consecutive days. The notes then compare the two day counts kept for each day, the module's and
// the real one.
static double StartPercent(int cycle, int phase, int day) {
    return CurveSine(&ChartCurves[cycle], phase, (double)(day - 1)) * 100.0;
}

void ChartDayValue(int cycle, int phase, int day, DayValue* value) {
    double now = StartPercent(cycle, phase, day);
    // For day 1 this is position -1: the neighbour comes from this month's curve carried past its
    // edge, not from the previous month's chart.
    double before = StartPercent(cycle, phase, day - 1);
    double after = StartPercent(cycle, phase, day + 1);
    value->percent = now;
    // A fall from 4.0 to -9.0 marks this day, in which the crossing lies; the next day, already
    // negative and still falling, is not marked.
    value->critical = now == 0.0 || (now < 0.0) != (after < 0.0);
    // Strict on one side only, so of two equal top values, as in 95, 99, 99, 95, just the first is
    // the peak.
    value->high = now > before && now >= after && now > 0.0;
    value->low = now < before && now <= after && now < 0.0;
    value->rising = after > now;
}

void ReadDay(const int* birth, long long dayNumber, ReportDay* day) {
    DateOfDayNumber(dayNumber, day->date);
    int year = day->date[0], month = day->date[1], d = day->date[2];
    day->weekday = Weekday(year, month, d);
    int monthCount = DaysFromBirth(birth[0], birth[1], birth[2], year, month);
    CyclePhaseSet phases = CyclePhases(monthCount);
    day->phases[0] = phases.physical;
    day->phases[1] = phases.emotional;
    day->phases[2] = phases.intellectual;
    // The month's count belongs to day 1: with 100 there, the 15th has 114.
    day->dayCount = (long long)monthCount + d - 1;
    day->gregorianCount = dayNumber - DayNumber(birth[0], birth[1], birth[2]);
    for (int c = 0; c < 3; c++) {
        ChartDayValue(c, day->phases[c], d, &day->value[c]);
    }
}

// The caller keeps dayTotal within MAX_SPAN_DAYS, the fixed length of report->day. Stepping by day
// number carries the span over month and year ends.
void BuildSpanReport(const int* birth, const int* from, int dayTotal, SpanReport* report) {
    for (int i = 0; i < 3; i++) {
        report->birth[i] = birth[i];
    }
    report->dayTotal = dayTotal;
    long long first = DayNumber(from[0], from[1], from[2]);
    for (int i = 0; i < dayTotal; i++) {
        ReadDay(birth, first + i, &report->day[i]);
    }
}

void FormatDate(const int* date, wchar_t* text, size_t size) {
    _snwprintf(text, size, L"%04d-%02d-%02d", date[0], date[1], date[2]);
    text[size - 1] = 0;
}

int CalendarNote(long long dayCount, long long gregorianCount, const int* date, wchar_t* text,
                 size_t size) {
    /* Before the birth the warning says what there is to say. */
    if (dayCount == gregorianCount || gregorianCount < 0) {
        return 0;
    }
    wchar_t day[16];
    FormatDate(date, day, std::size(day));
    // Shown without its sign, which picks the word instead: 10000 against 10003 gives 3 and the
    // "fewer" text.
    long long difference = dayCount - gregorianCount;
    /* Why another calculator disagrees, after the numbers. */
    _snwprintf(text, size, Text(dayCount == 1 ? IDS_CALENDAR_NOTE_ONE : IDS_CALENDAR_NOTE),
               dayCount, day, gregorianCount, difference < 0 ? -difference : difference,
               Text(difference < 0 ? IDS_CALENDAR_FEWER : IDS_CALENDAR_MORE),
               Text(IDS_CALENDAR_REASON));
    text[size - 1] = 0;
    return 1;
}

int SpanCalendarNote(const SpanReport* report, wchar_t* text, size_t size) {
    int differing = 0;
    long long low = 0, high = 0;
    for (int i = 0; i < report->dayTotal; i++) {
        long long difference = report->day[i].dayCount - report->day[i].gregorianCount;
        if (difference == 0 || report->day[i].gregorianCount < 0) {
            continue;
        }
        // The first differing day sets both bounds. Starting from 0 would be wrong: differences of
        // -3 and -2 would give a high of 0.
        low = differing == 0 || difference < low ? difference : low;
        high = differing == 0 || difference > high ? difference : high;
        differing++;
    }
    if (differing == 0) {
        return 0;
    }
    _snwprintf(text, size, Text(IDS_SPAN_CALENDAR_NOTE), differing, report->dayTotal, low, high,
               Text(IDS_CALENDAR_REASON));
    text[size - 1] = 0;
    return 1;
}

int IsRealDate(const int* date) {
    // The month is checked before RealMonthDays is called with it.
    return date[0] >= SETTINGS_FIRST_YEAR && date[0] <= SETTINGS_LAST_YEAR && date[1] >= 1 &&
           date[1] <= 12 && date[2] >= 1 && date[2] <= RealMonthDays(date[0], date[1]);
}

void WarnBirthAfter(const int* birth, const int* lastDay, const wchar_t* what) {
    /* A damaged settings file gets its own warning; its dates are not
       compared. */
    if (!IsRealDate(birth) || !IsRealDate(lastDay)) {
        return;
    }
    // Year, month, day: the first field that differs decides. A birth on 2000-06-15 is before
    // 2000-07-01 although 15 is greater than 1; equal dates give no warning.
    for (int i = 0; i < 3; i++) {
        if (birth[i] != lastDay[i]) {
            if (birth[i] > lastDay[i]) {
                Complain(Text(IDS_BIRTH_AFTER), birth[0], birth[1], birth[2], what);
            }
            return;
        }
    }
}
