/*
 * Lays the setting options of the command line over the shared BioSettings record and prints what
 * a settings file holds. ApplySettingOptions changes the record in memory only, so a caller loads
 * it first and saves it afterwards if the change is to last. PrintSavedSettings loads the record
 * again and so replaces whatever was in it.
 */
#include <windows.h>

#include <iterator>

#include "setting_options.h"
#include "../language.h"
#include "../text_out.h"

int HasSettingOptions(const Arguments* arguments) {
    return arguments->option[OPT_BIRTH].given || arguments->option[OPT_MONTH].given ||
           arguments->option[OPT_BACKGROUND].given;
}

void ApplySettingOptions(const Arguments* arguments) {
    const OptionValue* birth = &arguments->option[OPT_BIRTH];
    const OptionValue* month = &arguments->option[OPT_MONTH];
    const OptionValue* background = &arguments->option[OPT_BACKGROUND];
    // An option not given leaves its fields as they were loaded.
    if (birth->given) {
        BioSettings.birthYear = birth->number[0];
        BioSettings.birthMonth = birth->number[1];
        BioSettings.birthDay = birth->number[2];
    }
    if (month->given) {
        BioSettings.viewYear = month->number[0];
        BioSettings.viewMonth = month->number[1];
    }
    if (background->given) {
        BioSettings.backRed = background->number[0];
        BioSettings.backGreen = background->number[1];
        BioSettings.backBlue = background->number[2];
    }
}

void PrintSavedSettings(const WCHAR* prefix, const SettingsDir* dir) {
    WCHAR path[PATH_UNITS];
    SettingsFilePath(dir, path, std::size(path));
    LoadSettings(dir->module);
    const BioSettingsRecord* s = &BioSettings;
    // The arguments have to stay in the order of the placeholders in the language's text.
    Print(TEXT_OUT, Text(IDS_SETTINGS_LINE), prefix, ShownPath(path), s->birthYear, s->birthMonth,
          s->birthDay, s->viewYear, s->viewMonth, s->backRed, s->backGreen, s->backBlue,
          s->maleYear, s->maleMonth, s->maleDay, s->femaleYear, s->femaleMonth, s->femaleDay);
}
