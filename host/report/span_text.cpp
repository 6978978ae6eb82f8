/* info --from's report forms: the span's days as a table, JSON and CSV. */
#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "span_text.h"
#include "month_report.h"
#include "../gregorian.h"
#include "../language.h"
#include "../text_out.h"

// Goes through the cycles in fixed order and adds the separator only once something has been
// written, so two names get one between them and none gives "". A nonzero shown takes the names
// from the language's strings, whose ids must follow the order of CYCLE_NAMES.
static void NamesOfCritical(const ReportDay* day, int shown, const wchar_t* between, wchar_t* text,
                            size_t size) {
    size_t used = 0;
    text[0] = 0;
    for (int c = 0; c < 3; c++) {
        if (day->value[c].critical) {
            Append(text, size, &used, L"%ls%ls", used ? between : L"",
                   shown ? Text(IDS_CYCLE_PHYSICAL + c) : CYCLE_NAMES[c]);
        }
    }
}

void CriticalNames(const ReportDay* day, const wchar_t* between, wchar_t* text, size_t size) {
    NamesOfCritical(day, 0, between, text, size);
}

void ShownCriticalNames(const ReportDay* day, const wchar_t* between, wchar_t* text, size_t size) {
    NamesOfCritical(day, 1, between, text, size);
}

// Taking rows of 32 characters keeps the row length in the type, so std::size gives 32 here; a
// plain pointer would not compile. The caller supplies three rows, one per cycle.
static void DayValues(const ReportDay* day, wchar_t (*values)[32]) {
    for (int c = 0; c < 3; c++) {
        FormatPercent(day->value[c].percent, values[c], std::size(values[c]));
    }
}

// The first and last days are read before any loop, so the span must hold at least one day.
void PrintSpanTable(const SpanReport* r) {
    const ReportDay* first = &r->day[0];
    wchar_t from[16], to[16];
    FormatDate(first->date, from, std::size(from));
    FormatDate(r->day[r->dayTotal - 1].date, to, std::size(to));
    Print(TEXT_OUT, Text(IDS_SPAN_HEADING), r->birth[0], r->birth[1], r->birth[2], from, to,
          r->dayTotal);
    // This count belongs to the span's first day only, which is why that date goes with it.
    Print(TEXT_OUT, Text(IDS_SPAN_DAY_COUNT), first->dayCount, from);
    wchar_t note[512];
    // The birth date is tested first, and the note is asked for only when it is a real one.
    if (IsRealDate(r->birth) && SpanCalendarNote(r, note, std::size(note))) {
        Print(TEXT_OUT, L"%ls\n", note);
    }
    Print(TEXT_OUT, Text(IDS_SPAN_COLUMNS));
    for (int i = 0; i < r->dayTotal; i++) {
        const ReportDay* day = &r->day[i];
        wchar_t date[16], values[3][32], critical[64];
        FormatDate(day->date, date, std::size(date));
        DayValues(day, values);
        ShownCriticalNames(day, L" ", critical, std::size(critical));
        // The two spaces before the names are printed only when there are names, so a day without
        // crossings ends right after its last value.
        Print(TEXT_OUT, L"%ls  %-7ls  %8ls  %9ls  %12ls%ls%ls\n", date,
              Text(IDS_WEEKDAY_SUNDAY + day->weekday), values[0], values[1], values[2],
              critical[0] ? L"  " : L"", critical);
    }
    Print(TEXT_OUT, Text(IDS_SPAN_FOOTER));
}

/* "critical", "high" or "low": per cycle, the dates of the days marked. */
static void PrintDateLists(const SpanReport* r, int list) {
    // The order here must match the choice of flag below: 0 critical, 1 high, 2 low.
    static const wchar_t* const NAMES[3] = {L"critical", L"high", L"low"};
    Print(TEXT_OUT, L"  \"%ls\": {", NAMES[list]);
    for (int c = 0; c < 3; c++) {
        Print(TEXT_OUT, L"%ls\"%ls\": [", c == 0 ? L"" : L", ", CYCLE_NAMES[c]);
        // Counts the dates printed, not the days passed, so the comma depends on matches. With
        // matches on the third and ninth days, the third prints bare and the ninth gets the comma;
        // with none the list is [].
        int count = 0;
        for (int i = 0; i < r->dayTotal; i++) {
            const DayValue* v = &r->day[i].value[c];
            if (list == 0 ? v->critical : list == 1 ? v->high : v->low) {
                wchar_t date[16];
                FormatDate(r->day[i].date, date, std::size(date));
                Print(TEXT_OUT, L"%ls\"%ls\"", count++ ? L", " : L"", date);
            }
        }
        Print(TEXT_OUT, L"]");
    }
    Print(TEXT_OUT, L"}");
}

void PrintSpanJson(const SpanReport* r) {
    wchar_t from[16], to[16];
    FormatDate(r->day[0].date, from, std::size(from));
    FormatDate(r->day[r->dayTotal - 1].date, to, std::size(to));
    Print(TEXT_OUT,
          L"{\n  \"birth\": \"%04d-%02d-%02d\",\n  \"from\": \"%ls\",\n  \"to\": \"%ls\",\n",
          r->birth[0], r->birth[1], r->birth[2], from, to);
    Print(TEXT_OUT, L"  \"spanDays\": %d,\n  \"days\": [\n", r->dayTotal);
    for (int i = 0; i < r->dayTotal; i++) {
        const ReportDay* day = &r->day[i];
        wchar_t date[16], values[3][32], critical[64];
        FormatDate(day->date, date, std::size(date));
        DayValues(day, values);
        // The separator closes one JSON string and opens the next, while the outer quotes are
        // added in the print below. Two names thus become ["physical", "emotional"]. Without names
        // those quotes are left out too, giving [] and not a list with one empty string.
        CriticalNames(day, L"\", \"", critical, std::size(critical));
        // "day" is the day of the month, so it can repeat in a span over several months; "date"
        // tells them apart. Both day counts are printed as 64-bit values, and their arguments must
        // keep that width to match the format.
        Print(TEXT_OUT,
              L"    {\"day\": %d, \"date\": \"%ls\", \"weekday\": \"%ls\", \"physical\": %ls, "
              L"\"emotional\": %ls, \"intellectual\": %ls, \"critical\": [%ls%ls%ls], "
              L"\"dayCount\": %I64d, \"gregorianDayCount\": %I64d}%ls\n",
              day->date[2], date, WEEKDAY_NAMES[day->weekday], values[0], values[1], values[2],
              critical[0] ? L"\"" : L"", critical, critical[0] ? L"\"" : L"", day->dayCount,
              day->gregorianCount, i + 1 < r->dayTotal ? L"," : L"");
    }
    Print(TEXT_OUT, L"  ],\n");
    // The last list also closes the whole object, so it gets the brace where the others get a
    // comma.
    for (int list = 0; list < 3; list++) {
        PrintDateLists(r, list);
        Print(TEXT_OUT, list < 2 ? L",\n" : L"\n}\n");
    }
}

void PrintSpanCsv(const SpanReport* r) {
    Print(TEXT_OUT, L"day,date,weekday,physical,emotional,intellectual,critical\n");
    for (int i = 0; i < r->dayTotal; i++) {
        const ReportDay* day = &r->day[i];
        wchar_t date[16], values[3][32], critical[64];
        FormatDate(day->date, date, std::size(date));
        DayValues(day, values);
        // A space as separator keeps the names in one CSV field, since no comma enters it.
        CriticalNames(day, L" ", critical, std::size(critical));
        Print(TEXT_OUT, L"%d,%ls,%ls,%ls,%ls,%ls,%ls\n", day->date[2], date,
              WEEKDAY_NAMES[day->weekday], values[0], values[1], values[2], critical);
    }
}
