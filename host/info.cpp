/* biohost info: the chart's numbers in words. Everything comes from the
   module's own calendar, phase and curve code, so the numbers always agree
   with what the chart draws. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "host.h"
#include "month_report.h"
#include "report.h"
#include "text_out.h"
#include "../chart/chart.h"
#include "../settings/settings.h"

/* "2, 13, 25"; empty for no days. */
static void FormatDays(const int* days, int count, char* text, size_t size) {
    // snprintf returns the length it wanted to write, so used can pass size when the text is cut.
    // The loop condition then stops before size - used could wrap around to a huge value. All the
    // days from 1 to 31 take 113 characters, well within the callers' 256.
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

/* The date of day d of the month shown, as its calendar counts it. */
static void FormatDate(const MonthReport* r, int day, char* text, size_t size) {
    snprintf(text, size, "%04d-%02d-%02d", r->month[0], ClampMonth(r->month[1]), day);
}

// The per-day arrays of the report are indexed by the day itself, from 1 to monthDays, so element
// 0 is not read here. The day lists are different: they are packed from index 0 and have their own
// counts.
static void PrintTable(const MonthReport* r) {
    PrintText(TEXT_OUT, "birth date %d-%02d-%02d, month shown %d-%02d (%d days)\n", r->birth[0],
              r->birth[1], r->birth[2], r->month[0], r->month[1], r->monthDays);
    PrintText(TEXT_OUT,
              "day count %d; phases: physical %d of 23, emotional %d of 28, intellectual %d of "
              "33\n\n",
              r->dayCount, r->phases[0], r->phases[1], r->phases[2]);
    PrintText(TEXT_OUT,
              "day  date        weekday  physical  emotional  intellectual   (percent)\n");
    for (int day = 1; day <= r->monthDays; day++) {
        char date[32], values[3][32];
        FormatDate(r, day, date, sizeof(date));
        for (int c = 0; c < 3; c++) {
            FormatPercent(r->percent[c][day], values[c], sizeof(values[c]));
        }
        // The column widths 7, 8, 9 and 12 are the lengths of the heading words above, so a change
        // to a heading needs the same change here.
        PrintText(TEXT_OUT, "%3d  %s  %-7s  %8s  %9s  %12s\n", day, date,
                  WEEKDAY_NAMES[r->weekday[day]], values[0], values[1], values[2]);
    }
    // The order matters: the loop below takes index 0 as critical, 1 as high and 2 as low when it
    // picks the matching days and counts.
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

// Prints one member of the JSON object, with a list for each cycle. It ends without a comma or
// newline because only the caller knows whether another member follows. The "2, 13" form from
// FormatDays is already a valid array body, and a cycle without days gives [].
static void PrintDayLists(const char* name, const int (*days)[MAX_MONTH_DAYS], const int* counts) {
    PrintText(TEXT_OUT, "  \"%s\": {", name);
    for (int c = 0; c < 3; c++) {
        char list[256];
        FormatDays(days[c], counts[c], list, sizeof(list));
        PrintText(TEXT_OUT, "%s\"%s\": [%s]", c == 0 ? "" : ", ", CYCLE_NAMES[c], list);
    }
    PrintText(TEXT_OUT, "}");
}

// The object is written piece by piece, so each separator is placed by hand. The percent values go
// out without quotes, which means that the text from FormatPercent has to be a valid JSON number.
static void PrintJson(const MonthReport* r) {
    PrintText(TEXT_OUT, "{\n  \"birth\": \"%04d-%02d-%02d\",\n  \"month\": \"%04d-%02d\",\n",
              r->birth[0], r->birth[1], r->birth[2], r->month[0], r->month[1]);
    PrintText(TEXT_OUT, "  \"monthDays\": %d,\n  \"dayCount\": %d,\n", r->monthDays, r->dayCount);
    PrintText(TEXT_OUT,
              "  \"phases\": {\"physical\": %d, \"emotional\": %d, \"intellectual\": %d},\n",
              r->phases[0], r->phases[1], r->phases[2]);
    PrintText(TEXT_OUT, "  \"days\": [\n");
    for (int day = 1; day <= r->monthDays; day++) {
        char date[32], values[3][32];
        FormatDate(r, day, date, sizeof(date));
        for (int c = 0; c < 3; c++) {
            FormatPercent(r->percent[c][day], values[c], sizeof(values[c]));
        }
        // JSON allows no comma after the last element: in a 30-day month, days 1 to 29 get one and
        // day 30 does not.
        PrintText(TEXT_OUT,
                  "    {\"day\": %d, \"date\": \"%s\", \"weekday\": \"%s\", \"physical\": %s, "
                  "\"emotional\": %s, \"intellectual\": %s}%s\n",
                  day, date, WEEKDAY_NAMES[r->weekday[day]], values[0], values[1], values[2],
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

/* One line per day; the critical column names the cycles that cross zero
   during the day, separated by spaces. */
static void PrintCsv(const MonthReport* r) {
    PrintText(TEXT_OUT, "day,date,weekday,physical,emotional,intellectual,critical\n");
    for (int day = 1; day <= r->monthDays; day++) {
        // critical must start empty for each day, since names are appended at its current end and
        // its length tells whether a space is needed.
        char date[32], values[3][32], critical[64] = "";
        FormatDate(r, day, date, sizeof(date));
        for (int c = 0; c < 3; c++) {
            FormatPercent(r->percent[c][day], values[c], sizeof(values[c]));
            // Two cycles crossing on one day give two names with a space between them. A comma
            // there would split the field into extra columns.
            if (IsCriticalDay(r, c, day)) {
                size_t used = strlen(critical);
                snprintf(critical + used, sizeof(critical) - used, "%s%s", used ? " " : "",
                         CYCLE_NAMES[c]);
            }
        }
        PrintText(TEXT_OUT, "%d,%s,%s,%s,%s,%s,%s\n", day, date, WEEKDAY_NAMES[r->weekday[day]],
                  values[0], values[1], values[2], critical);
    }
}

// REPORT_TABLE has no flag of its own; it is what Info prints when no form is asked for.
enum ReportForm { REPORT_TABLE, REPORT_JSON, REPORT_CSV, REPORT_PLOT };

// Returns 2 for a wrong command line, 1 when the settings directory cannot be prepared, and 0
// after a report. The whole command line is read before the directory is touched, so a bad option
// has no effect on disk.
int Info(int argc, char** argv) {
    static const struct {
        const char* flag;
        ReportForm form;
    } FORMS[] = {{"--json", REPORT_JSON}, {"--csv", REPORT_CSV}, {"--plot", REPORT_PLOT}};
    const char* settingsDir = NULL;
    ReportForm form = REPORT_TABLE;
    const char* formFlag = NULL;
    SettingOptions options = {};
    for (int i = 2; i < argc; i++) {
        const char* name = argv[i];
        int isForm = 0;
        for (const auto& f : FORMS) {
            if (!strcmp(name, f.flag)) {
                // Repeating one flag is accepted, so "--json --json" prints JSON, while "--json
                // --csv" is refused.
                if (formFlag != NULL && strcmp(formFlag, name)) {
                    Fail("%s and %s: choose one report form", formFlag, name);
                    return 2;
                }
                form = f.form;
                formFlag = f.flag;
                isForm = 1;
            }
        }
        if (isForm) {
            continue;
        }
        // ReadSettingOption also knows --background, but it is left out here, so OptionValue
        // rejects it as unknown.
        static const char* const names[] = {"--settings-dir", "--birth", "--month", NULL};
        // OptionValue moves i onto the value and the loop then steps past it. After this call
        // argv[i] is no longer the option, which is why the tests below use name.
        const char* value = OptionValue(argc, argv, &i, names);
        if (value == NULL) {
            return 2;
        }
        if (!strcmp(name, "--settings-dir")) {
            settingsDir = value;
        } else if (!ReadSettingOption(name, value, &options)) {
            return 2;
        }
    }
    char directory[MAX_PATH + 2];
    if (!PrepareSettingsDir(settingsDir, directory, sizeof(directory))) {
        return 1;
    }
    /* Read only: the options change this report, never the settings file. */
    LoadSettings(directory);
    // This has to come after LoadSettings, which would otherwise overwrite the given values with
    // the saved ones, and before BuildReport, which is handed only the report to fill.
    ApplySettingOptions(&options);
    // Static storage keeps the report off the stack; another call of Info in the same process
    // would fill the same object again.
    static MonthReport report;
    BuildReport(&report);
    switch (form) {
    case REPORT_JSON:
        PrintJson(&report);
        break;
    case REPORT_CSV:
        PrintCsv(&report);
        break;
    case REPORT_PLOT:
        PrintPlot(&report, PlotWidth());
        break;
    default:
        PrintTable(&report);
        break;
    }
    return 0;
}
