/* biohost info: the chart's numbers in words. Everything comes from the
   module's own calendar, phase and curve code, so the numbers always agree
   with what the chart draws. */
#include <windows.h>

#include "commands.h"
#include "setting_options.h"
#include "../report/month_report.h"
#include "../report/month_text.h"
#include "../report/plot.h"
#include "../text_out.h"

int RunInfo(const Arguments* arguments) {
    SettingsDir dir;
    if (!OpenSettingsDir(arguments->option[OPT_SETTINGS_DIR].text, &dir)) {
        return EXIT_FAILED;
    }
    /* Read only: the options change this report, never the settings file. */
    LoadSettings(dir.module);
    ApplySettingOptions(arguments);
    static MonthReport report;
    BuildReport(&report);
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
