/* biohost today: one day's reading, as the chart of its month shows the day
   and by the same code as info. */
#include <windows.h>

#include <iterator>

#include "commands.h"
#include "setting_options.h"
#include "../gregorian.h"
#include "../report/day_reading.h"
#include "../report/month_report.h"
#include "../report/span_text.h"
#include "../language.h"
#include "../text_out.h"

/* Every cycle crosses zero within any month's chart, so the next crossing is
   at most about two months away; the bound only keeps the search finite. */
enum { NEXT_CRITICAL_SEARCH_DAYS = 400 };

/* The first day after the one of dayNumber on which the cycle's curve crosses
   zero, each day read from its own month's chart; 0 when none is found. */
static int NextCriticalDay(const int* birth, long long dayNumber, int cycle, int* date) {
    for (int i = 1; i <= NEXT_CRITICAL_SEARCH_DAYS; i++) {
        ReportDay day;
        ReadDay(birth, dayNumber + i, &day);
        if (day.value[cycle].critical) {
            for (int k = 0; k < 3; k++) {
                date[k] = day.date[k];
            }
            return 1;
        }
    }
    return 0;
}

int RunToday(const Arguments* arguments) {
    SettingsDir dir;
    if (!OpenSettingsDir(arguments->option[OPT_SETTINGS_DIR].text, &dir)) {
        return EXIT_FAILED;
    }
    /* Read only (OpenSettingsDir has loaded them): --birth changes this
       reading, never the settings file. */
    ApplySettingOptions(arguments);
    const int birth[3] = {BioSettings.birthYear, BioSettings.birthMonth, BioSettings.birthDay};
    int date[3];
    const OptionValue* given = &arguments->option[OPT_DATE];
    if (given->given) {
        for (int i = 0; i < 3; i++) {
            date[i] = given->number[i];
        }
    } else {
        SYSTEMTIME now;
        GetLocalTime(&now);
        date[0] = now.wYear;
        date[1] = now.wMonth;
        date[2] = now.wDay;
    }
    long long dayNumber = DayNumber(date[0], date[1], date[2]);
    ReportDay day;
    ReadDay(birth, dayNumber, &day);
    int next[3][3], found[3];
    for (int c = 0; c < 3; c++) {
        found[c] = NextCriticalDay(birth, dayNumber, c, next[c]);
    }
    WCHAR shown[16], what[64];
    FormatDate(date, shown, std::size(shown));
    _snwprintf(what, std::size(what), Text(IDS_WHAT_DAY_READ), shown);
    what[std::size(what) - 1] = 0;
    WarnBirthAfter(birth, date, what);

    WCHAR values[3][32], nextDates[3][16];
    for (int c = 0; c < 3; c++) {
        FormatPercent(day.value[c].percent, values[c], std::size(values[c]));
        if (found[c]) {
            FormatDate(next[c], nextDates[c], std::size(nextDates[c]));
        }
    }
    int critical = day.value[0].critical || day.value[1].critical || day.value[2].critical;
    if (arguments->option[OPT_JSON].given) {
        Print(TEXT_OUT,
              L"{\n  \"birth\": \"%04d-%02d-%02d\",\n  \"date\": \"%ls\",\n  \"weekday\": "
              L"\"%ls\",\n  \"dayCount\": %I64d,\n  \"gregorianDayCount\": %I64d,\n  "
              L"\"critical\": %ls,\n  \"cycles\": {\n",
              birth[0], birth[1], birth[2], shown, WEEKDAY_NAMES[day.weekday], day.dayCount,
              day.gregorianCount, critical ? L"true" : L"false");
        for (int c = 0; c < 3; c++) {
            WCHAR nextText[32] = L"null";
            if (found[c]) {
                _snwprintf(nextText, std::size(nextText), L"\"%ls\"", nextDates[c]);
            }
            Print(TEXT_OUT,
                  L"    \"%ls\": {\"percent\": %ls, \"trend\": \"%ls\", \"critical\": %ls, "
                  L"\"nextCritical\": %ls}%ls\n",
                  CYCLE_NAMES[c], values[c], day.value[c].rising ? L"rising" : L"falling",
                  day.value[c].critical ? L"true" : L"false", nextText, c < 2 ? L"," : L"");
        }
        Print(TEXT_OUT, L"  }\n}\n");
        return EXIT_DONE;
    }
    Print(TEXT_OUT, Text(IDS_TODAY_HEADING), shown, Text(IDS_WEEKDAY_SUNDAY + day.weekday),
          birth[0], birth[1], birth[2], day.dayCount);
    for (int c = 0; c < 3; c++) {
        WCHAR nextText[64];
        lstrcpynW(nextText, Text(IDS_TODAY_NO_CROSSING), (int)std::size(nextText));
        if (found[c]) {
            _snwprintf(nextText, std::size(nextText), Text(IDS_TODAY_NEXT_DATE), nextDates[c],
                       Text(IDS_WEEKDAY_SUNDAY + Weekday(next[c][0], next[c][1], next[c][2])));
            nextText[std::size(nextText) - 1] = 0;
        }
        /* The widths count characters: a language's names of one length keep
           its columns in line. */
        Print(TEXT_OUT, L"%-12ls %6ls %%  %-7ls  %ls %ls\n", Text(IDS_CYCLE_PHYSICAL + c),
              values[c], Text(day.value[c].rising ? IDS_TODAY_RISING : IDS_TODAY_FALLING),
              Text(day.value[c].critical ? IDS_TODAY_CRITICAL_NEXT : IDS_TODAY_NEXT_CRITICAL),
              nextText);
    }
    if (critical) {
        WCHAR names[64];
        ShownCriticalNames(&day, L", ", names, std::size(names));
        Print(TEXT_OUT, Text(IDS_TODAY_CRITICAL), names);
    } else {
        Print(TEXT_OUT, Text(IDS_TODAY_NOT_CRITICAL));
    }
    WCHAR note[512];
    if (IsRealDate(birth) &&
        CalendarNote(day.dayCount, day.gregorianCount, date, note, std::size(note))) {
        Print(TEXT_OUT, L"%ls\n", note);
    }
    return EXIT_DONE;
}
