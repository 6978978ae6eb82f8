/* biohost info: the chart's numbers in words, for the month shown or any
   span of days. Everything comes from the module's own calendar, phase and
   curve code, so the numbers always agree with what the chart draws. */
#include <windows.h>

#include <iterator>

#include "commands.h"
#include "setting_options.h"
#include "../gregorian.h"
#include "../paths.h"
#include "../report/day_reading.h"
#include "../report/ics.h"
#include "../report/month_report.h"
#include "../report/month_text.h"
#include "../report/plot.h"
#include "../report/span_text.h"
#include "../system_message.h"
#include "../language.h"
#include "../text_out.h"
#include "../../chart/chart.h"

static int WriteCalendar(const WCHAR* path, const SpanReport* report) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Complain(Text(IDS_ICS_IS_FOLDER), ShownPath(path));
        return EXIT_FAILED;
    }
    int events = 0;
    DWORD error = WriteCalendarFile(path, report, &events);
    if (error != ERROR_SUCCESS) {
        Complain(Text(IDS_ICS_NOT_WRITTEN), ShownPath(path), SystemMessage(error));
        return EXIT_FAILED;
    }
    Print(TEXT_OUT, Text(events == 1 ? IDS_ICS_WROTE_ONE : IDS_ICS_WROTE), ShownPath(path), events);
    return EXIT_DONE;
}

/* The span of --from and --days: a usage mistake says so and gives 0. */
static int SpanOptions(const Arguments* arguments, int* from, int* days) {
    const OptionValue* first = &arguments->option[OPT_FROM];
    const OptionValue* count = &arguments->option[OPT_DAYS];
    if (count->given && !first->given) {
        Complain(Text(IDS_DAYS_NEEDS_FROM));
        return 0;
    }
    if (first->given && arguments->option[OPT_MONTH].given) {
        Complain(Text(IDS_FROM_AND_MONTH));
        return 0;
    }
    /* A month of the longest length, unless told. */
    *days = count->given ? count->number[0] : MAX_MONTH_DAYS;
    for (int i = 0; i < 3; i++) {
        from[i] = first->number[i];
    }
    int last[3];
    DateOfDayNumber(DayNumber(from[0], from[1], from[2]) + *days - 1, last);
    if (last[0] > SETTINGS_LAST_YEAR) {
        Complain(Text(IDS_SPAN_TOO_LATE), first->text, *days, last[0], SETTINGS_LAST_YEAR);
        return 0;
    }
    return 1;
}

static int RunSpan(const Arguments* arguments, const int* from, int days) {
    static SpanReport report;
    const int birth[3] = {BioSettings.birthYear, BioSettings.birthMonth, BioSettings.birthDay};
    BuildSpanReport(birth, from, days, &report);
    WCHAR last[64];
    FormatDate(report.day[days - 1].date, last, std::size(last));
    WCHAR what[96];
    _snwprintf(what, std::size(what), Text(IDS_WHAT_LAST_DAY), last);
    what[std::size(what) - 1] = 0;
    WarnBirthAfter(birth, report.day[days - 1].date, what);
    if (arguments->option[OPT_ICS].given) {
        return WriteCalendar(arguments->option[OPT_ICS].text, &report);
    }
    if (arguments->option[OPT_JSON].given) {
        PrintSpanJson(&report);
    } else if (arguments->option[OPT_CSV].given) {
        PrintSpanCsv(&report);
    } else if (arguments->option[OPT_PLOT].given) {
        PrintSpanPlot(&report, PlotWidth());
    } else {
        PrintSpanTable(&report);
    }
    return EXIT_DONE;
}

int RunInfo(const Arguments* arguments) {
    int from[3], days;
    if (!SpanOptions(arguments, from, &days)) {
        return EXIT_USAGE;
    }
    SettingsDir dir;
    if (!OpenSettingsDir(arguments->option[OPT_SETTINGS_DIR].text, &dir)) {
        return EXIT_FAILED;
    }
    /* Read only (OpenSettingsDir has loaded them): the options change this
       report, never the settings file. */
    ApplySettingOptions(arguments);
    if (arguments->option[OPT_FROM].given) {
        return RunSpan(arguments, from, days);
    }
    static MonthReport report;
    BuildReport(&report);
    const int lastDay[3] = {report.month[0], ReportMonth(&report),
                            RealMonthDays(report.month[0], ReportMonth(&report))};
    WCHAR what[64];
    _snwprintf(what, std::size(what), Text(IDS_WHAT_MONTH), report.month[0], ReportMonth(&report));
    what[std::size(what) - 1] = 0;
    WarnBirthAfter(report.birth, lastDay, what);
    if (arguments->option[OPT_ICS].given) {
        /* The month's days as its chart shows them, which is what a span of
           them gives. */
        static SpanReport span;
        const int first[3] = {report.month[0], ReportMonth(&report), 1};
        BuildSpanReport(report.birth, first, report.monthDays, &span);
        return WriteCalendar(arguments->option[OPT_ICS].text, &span);
    }
    if (arguments->option[OPT_JSON].given) {
        PrintJson(&report);
    } else if (arguments->option[OPT_CSV].given) {
        PrintCsv(&report);
    } else if (arguments->option[OPT_PLOT].given) {
        PrintPlot(&report, PlotWidth());
    } else {
        PrintTable(&report);
    }
    return EXIT_DONE;
}
