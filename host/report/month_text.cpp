/* info's report forms: the month's numbers as a table, JSON and CSV. The
   field names of JSON and CSV are a format, never translated. */
#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "month_text.h"
#include "day_reading.h"
#include "../gregorian.h"
#include "../language.h"
#include "../text_out.h"

/* L"2, 13, 25"; empty for no days. */
static void FormatDays(const int* days, int count, wchar_t* text, size_t size) {
    // An empty string is set before the loop, so a count of 0 leaves "". The first day goes in
    // bare and each later one brings its own separator, so nothing trails. A full month of 31 days
    // takes 113 characters: 53 digits and 30 separators of two, well within the callers' 256.
    size_t used = 0;
    text[0] = 0;
    for (int i = 0; i < count; i++) {
        Append(text, size, &used, i == 0 ? L"%d" : L", %d", days[i]);
    }
}

/* The date of day d of the month shown, as its calendar counts it. */
static void FormatDate(const MonthReport* r, int day, wchar_t* text, size_t size) {
    // ReportMonth gives the month kept within 1 to 12, so a stored month of 13 is written as 12.
    // The next line ends the text itself because _snwprintf adds no terminator when the buffer is
    // full.
    _snwprintf(text, size, L"%04d-%02d-%02d", r->month[0], ReportMonth(r), day);
    text[size - 1] = 0;
}

// Needs a report already filled by BuildReport. The heading shows the month as stored, while the
// dates in the rows use the clamped one.
void PrintTable(const MonthReport* r) {
    Print(TEXT_OUT, Text(IDS_TABLE_HEADING), r->birth[0], r->birth[1], r->birth[2], r->month[0],
          r->month[1], r->monthDays);
    Print(TEXT_OUT, Text(IDS_TABLE_PHASES), r->dayCount, r->phases[0], r->phases[1], r->phases[2]);
    /* The real count only of a real birth date; a settings file may hold any. */
    const int first[3] = {r->month[0], ReportMonth(r), 1};
    wchar_t note[512];
    // The tests run left to right, so DayNumber is reached only with two real dates. Its
    // difference is the count from the birth to the first of the month, which CalendarNote gets
    // beside the report's own dayCount. The note is printed only when the call reports one.
    if (IsRealDate(r->birth) && IsRealDate(first) &&
        CalendarNote(r->dayCount,
                     DayNumber(first[0], first[1], 1) -
                         DayNumber(r->birth[0], r->birth[1], r->birth[2]),
                     first, note, std::size(note))) {
        Print(TEXT_OUT, L"%ls\n", note);
    }
    Print(TEXT_OUT, L"\n");
    Print(TEXT_OUT, Text(IDS_TABLE_COLUMNS));
    // Days count from 1, as BuildReport fills percent and weekday; their element 0 is never set.
    for (int day = 1; day <= r->monthDays; day++) {
        wchar_t date[32], values[3][32];
        FormatDate(r, day, date, std::size(date));
        for (int c = 0; c < 3; c++) {
            FormatPercent(r->percent[c][day], values[c], std::size(values[c]));
        }
        // The weekday number, 0 for Sunday, is added to the Sunday string's id, so the seven ids
        // must stay consecutive and in that order.
        Print(TEXT_OUT, L"%3d  %ls  %-7ls  %8ls  %9ls  %12ls\n", day, date,
              Text(IDS_WEEKDAY_SUNDAY + r->weekday[day]), values[0], values[1], values[2]);
    }
    // The list number picks the heading, the days and their count together: 0 critical, 1 high, 2
    // low. The heading ids must follow the same order.
    for (int list = 0; list < 3; list++) {
        Print(TEXT_OUT, L"\n%ls:\n", Text(IDS_LIST_CRITICAL + list));
        for (int c = 0; c < 3; c++) {
            wchar_t days[256];
            const int* values = list == 0 ? r->critical[c] : list == 1 ? r->high[c] : r->low[c];
            int count = list == 0   ? r->criticalCount[c]
                        : list == 1 ? r->highCount[c]
                                    : r->lowCount[c];
            FormatDays(values, count, days, std::size(days));
            Print(TEXT_OUT, L"  %-12ls %ls\n", Text(IDS_CYCLE_PHYSICAL + c),
                  count > 0 ? days : Text(IDS_LIST_NONE));
        }
    }
}

// The pointer is to whole rows of MAX_MONTH_DAYS, so days[c] is cycle c's list and only its first
// counts[c] entries are read. A cycle without days prints as []. No comma or line end follows the
// closing brace; the caller adds what its place in the object needs.
static void PrintDayLists(const wchar_t* name, const int (*days)[MAX_MONTH_DAYS],
                          const int* counts) {
    Print(TEXT_OUT, L"  \"%ls\": {", name);
    for (int c = 0; c < 3; c++) {
        wchar_t list[256];
        FormatDays(days[c], counts[c], list, std::size(list));
        Print(TEXT_OUT, L"%ls\"%ls\": [%ls]", c == 0 ? L"" : L", ", CYCLE_NAMES[c], list);
    }
    Print(TEXT_OUT, L"}");
}

// The object is written piece by piece as it goes, so each comma belongs to a fixed place here and
// a new field must bring its own.
void PrintJson(const MonthReport* r) {
    Print(TEXT_OUT, L"{\n  \"birth\": \"%04d-%02d-%02d\",\n  \"month\": \"%04d-%02d\",\n",
          r->birth[0], r->birth[1], r->birth[2], r->month[0], r->month[1]);
    Print(TEXT_OUT, L"  \"monthDays\": %d,\n  \"dayCount\": %d,\n", r->monthDays, r->dayCount);
    Print(TEXT_OUT, L"  \"phases\": {\"physical\": %d, \"emotional\": %d, \"intellectual\": %d},\n",
          r->phases[0], r->phases[1], r->phases[2]);
    Print(TEXT_OUT, L"  \"days\": [\n");
    for (int day = 1; day <= r->monthDays; day++) {
        wchar_t date[32], values[3][32];
        FormatDate(r, day, date, std::size(date));
        for (int c = 0; c < 3; c++) {
            // These texts go into the JSON without quotes, as numbers with one decimal, so a
            // reader gets the rounded value and not the full double.
            FormatPercent(r->percent[c][day], values[c], std::size(values[c]));
        }
        Print(TEXT_OUT,
              L"    {\"day\": %d, \"date\": \"%ls\", \"weekday\": \"%ls\", \"physical\": %ls, "
              L"\"emotional\": %ls, \"intellectual\": %ls}%ls\n",
              day, date, WEEKDAY_NAMES[r->weekday[day]], values[0], values[1], values[2],
              day < r->monthDays ? L"," : L"");
    }
    Print(TEXT_OUT, L"  ],\n");
    // The three lists are the last members of the object: a comma follows the first two, and the
    // closing brace follows the third.
    PrintDayLists(L"critical", r->critical, r->criticalCount);
    Print(TEXT_OUT, L",\n");
    PrintDayLists(L"high", r->high, r->highCount);
    Print(TEXT_OUT, L",\n");
    PrintDayLists(L"low", r->low, r->lowCount);
    Print(TEXT_OUT, L"\n}\n");
}

/* One line per day; the critical column names the cycles that cross zero
   during the day, separated by spaces. */
void PrintCsv(const MonthReport* r) {
    Print(TEXT_OUT, L"day,date,weekday,physical,emotional,intellectual,critical\n");
    for (int day = 1; day <= r->monthDays; day++) {
        // The text must start empty for each day, since the loop below appends at its current
        // length.
        wchar_t date[32], values[3][32], critical[64] = L"";
        FormatDate(r, day, date, std::size(date));
        for (int c = 0; c < 3; c++) {
            FormatPercent(r->percent[c][day], values[c], std::size(values[c]));
            if (IsCriticalDay(r, c, day)) {
                // The length is measured again for each name and is 0 only before the first, which
                // therefore gets no space. All three names give "physical emotional intellectual",
                // 31 characters of the 64.
                size_t used = wcslen(critical);
                Append(critical, std::size(critical), &used, L"%ls%ls", used ? L" " : L"",
                       CYCLE_NAMES[c]);
            }
        }
        // Names are separated by spaces, not commas, so the critical column stays one field
        // without quoting. A day without crossings ends in an empty field.
        Print(TEXT_OUT, L"%d,%ls,%ls,%ls,%ls,%ls,%ls\n", day, date, WEEKDAY_NAMES[r->weekday[day]],
              values[0], values[1], values[2], critical);
    }
}
