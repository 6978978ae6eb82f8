/* biohost info: the chart's numbers in words. Everything comes from the
   module's own calendar, phase and curve code, so the numbers always agree
   with what the chart draws. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "host.h"
#include "month_report.h"
#include "text_out.h"
#include "../settings/settings.h"

/* "2, 13, 25"; empty for no days. */
static void FormatDays(const int* days, int count, char* text, size_t size) {
    size_t used = 0;
    text[0] = '\0';
    for (int i = 0; i < count && used < size; i++) {
        int n = snprintf(text + used, size - used, i == 0 ? "%d" : ", %d", days[i]);
        if (n < 0) {
            break;
        }
        used += (size_t)n;
    }
}

static void PrintTable(const MonthReport* r) {
    PrintText(TEXT_OUT, "birth date %d-%02d-%02d, month shown %d-%02d (%d days)\n", r->birth[0],
              r->birth[1], r->birth[2], r->month[0], r->month[1], r->monthDays);
    PrintText(TEXT_OUT,
              "day count %d; phases: physical %d of 23, emotional %d of 28, intellectual %d of "
              "33\n\n",
              r->dayCount, r->phases[0], r->phases[1], r->phases[2]);
    PrintText(TEXT_OUT, "day  physical  emotional  intellectual   (percent)\n");
    for (int day = 1; day <= r->monthDays; day++) {
        PrintText(TEXT_OUT, "%3d  %8.1f  %9.1f  %12.1f\n", day, r->percent[0][day],
                  r->percent[1][day], r->percent[2][day]);
    }
    static const char* const LIST_NAMES[3] = {"critical days (crossing zero)", "high peaks",
                                              "low peaks"};
    for (int list = 0; list < 3; list++) {
        PrintText(TEXT_OUT, "\n%s:\n", LIST_NAMES[list]);
        for (int c = 0; c < 3; c++) {
            char days[256];
            const int* values = list == 0 ? r->critical[c] : list == 1 ? r->high[c] : r->low[c];
            int count = list == 0   ? r->criticalCount[c]
                        : list == 1 ? r->highCount[c]
                                    : r->lowCount[c];
            FormatDays(values, count, days, sizeof(days));
            PrintText(TEXT_OUT, "  %-12s %s\n", CYCLE_NAMES[c], count > 0 ? days : "none");
        }
    }
}

static void PrintDayLists(const char* name, const int (*days)[MAX_MONTH_DAYS], const int* counts) {
    PrintText(TEXT_OUT, "  \"%s\": {", name);
    for (int c = 0; c < 3; c++) {
        char list[256];
        FormatDays(days[c], counts[c], list, sizeof(list));
        PrintText(TEXT_OUT, "%s\"%s\": [%s]", c == 0 ? "" : ", ", CYCLE_NAMES[c], list);
    }
    PrintText(TEXT_OUT, "}");
}

static void PrintJson(const MonthReport* r) {
    PrintText(TEXT_OUT, "{\n  \"birth\": \"%04d-%02d-%02d\",\n  \"month\": \"%04d-%02d\",\n",
              r->birth[0], r->birth[1], r->birth[2], r->month[0], r->month[1]);
    PrintText(TEXT_OUT, "  \"monthDays\": %d,\n  \"dayCount\": %d,\n", r->monthDays, r->dayCount);
    PrintText(TEXT_OUT,
              "  \"phases\": {\"physical\": %d, \"emotional\": %d, \"intellectual\": %d},\n",
              r->phases[0], r->phases[1], r->phases[2]);
    PrintText(TEXT_OUT, "  \"days\": [\n");
    for (int day = 1; day <= r->monthDays; day++) {
        PrintText(TEXT_OUT,
                  "    {\"day\": %d, \"physical\": %.1f, \"emotional\": %.1f, "
                  "\"intellectual\": %.1f}%s\n",
                  day, r->percent[0][day], r->percent[1][day], r->percent[2][day],
                  day < r->monthDays ? "," : "");
    }
    PrintText(TEXT_OUT, "  ],\n");
    PrintDayLists("critical", r->critical, r->criticalCount);
    PrintText(TEXT_OUT, ",\n");
    PrintDayLists("high", r->high, r->highCount);
    PrintText(TEXT_OUT, ",\n");
    PrintDayLists("low", r->low, r->lowCount);
    PrintText(TEXT_OUT, "\n}\n");
}

int Info(int argc, char** argv) {
    const char* settingsDir = NULL;
    int json = 0, hasBirth = 0, hasMonth = 0;
    int birth[3], month[2];
    for (int i = 2; i < argc; i++) {
        const char* name = argv[i];
        if (!strcmp(name, "--json")) {
            json = 1;
            continue;
        }
        static const char* const names[] = {"--settings-dir", "--birth", "--month", NULL};
        const char* value = OptionValue(argc, argv, &i, names);
        if (value == NULL) {
            return 2;
        }
        if (!strcmp(name, "--settings-dir")) {
            settingsDir = value;
        } else if (!strcmp(name, "--birth")) {
            if (!ParseDate(value, birth)) {
                Fail("--birth %s: expected YYYY-MM-DD with year 1 to 3000, month 1 to 12, day 1 "
                     "to 31",
                     value);
                return 2;
            }
            hasBirth = 1;
        } else {
            if (!ParseMonth(value, month)) {
                Fail("--month %s: expected YYYY-MM with year 1 to 3000, month 1 to 12", value);
                return 2;
            }
            hasMonth = 1;
        }
    }
    char directory[MAX_PATH + 2];
    int temporary = 0;
    if (!PrepareSettingsDir(settingsDir, directory, sizeof(directory), &temporary)) {
        return 1;
    }
    /* Read only: the options change this report, never the settings file. */
    LoadSettings(directory);
    if (temporary) {
        RemoveTemporaryDir(directory);
    }
    if (hasBirth) {
        BioSettings.birthYear = birth[0];
        BioSettings.birthMonth = birth[1];
        BioSettings.birthDay = birth[2];
    }
    if (hasMonth) {
        BioSettings.viewYear = month[0];
        BioSettings.viewMonth = month[1];
    }
    static MonthReport report;
    BuildReport(&report);
    if (json) {
        PrintJson(&report);
    } else {
        PrintTable(&report);
    }
    return 0;
}
