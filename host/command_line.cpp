#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "command_line.h"
#include "gregorian.h"
#include "text_out.h"
#include "../settings/settings.h"

const OptionSpec OPTIONS[OPTION_COUNT] = {
    {L"--out", VALUE_PATH, L"FILE", L"the image to write; .png or .bmp chooses the format",
     GROUP_NONE},
    {L"--size", VALUE_SIZE, L"WxH",
     L"the image's width and height, 1 to 20000 each (default 600x400)", GROUP_NONE},
    {L"--birth", VALUE_DATE, L"YYYY-MM-DD",
     L"the birth date, a real calendar date of year 1 to 3000", GROUP_NONE},
    {L"--month", VALUE_MONTH, L"YYYY-MM", L"the month shown, year 1 to 3000", GROUP_NONE},
    {L"--background", VALUE_COLOUR, L"R,G,B", L"the chart's background colour, each from 0 to 255",
     GROUP_NONE},
    {L"--settings-dir", VALUE_PATH, L"DIR",
     L"the folder whose vy_bio.dat holds the settings, instead of\n"
     L"the settings home (see biohost help)",
     GROUP_NONE},
    {L"--dll", VALUE_PATH, L"PATH", L"the plug-in to load instead of vy_bio.dll beside biohost.exe",
     GROUP_NONE},
    {L"--json", VALUE_NONE, NULL, L"the report as JSON", GROUP_REPORT_FORM},
    {L"--csv", VALUE_NONE, NULL, L"one line per day, comma-separated, with a header line",
     GROUP_REPORT_FORM},
    {L"--plot", VALUE_NONE, NULL, L"the month as a text chart as wide as the terminal (COLUMNS)",
     GROUP_REPORT_FORM},
    {L"--man", VALUE_DATE, L"YYYY-MM-DD", L"the man's birth date, a real calendar date",
     GROUP_NONE},
    {L"--woman", VALUE_DATE, L"YYYY-MM-DD", L"the woman's birth date", GROUP_NONE},
};

static const WCHAR* const GROUP_CHOICES[] = {L"", L"choose one report form"};

void OptionWithValue(OptionId id, WCHAR* text, size_t size) {
    const OptionSpec* spec = &OPTIONS[id];
    _snwprintf(text, size, L"%ls%ls%ls", spec->name, spec->valueName ? L" " : L"",
               spec->valueName ? spec->valueName : L"");
    text[size - 1] = 0;
}

/* A decimal integer made only of digits (with an optional minus sign), within
   [low, high]; digits counts the digits read. */
static int ParseBounded(const WCHAR* text, size_t length, int low, int high, int* out,
                        int* digits) {
    size_t i = 0;
    int negative = 0;
    if (length > 0 && text[0] == L'-') {
        negative = 1;
        i = 1;
    }
    if (i == length) {
        return 0;
    }
    *digits = (int)(length - i);
    long long value = 0;
    for (; i < length; i++) {
        if (text[i] < L'0' || text[i] > L'9') {
            return 0;
        }
        value = value * 10 + (text[i] - L'0');
        if (value > 1000000000LL) {
            return 0;
        }
    }
    value = negative ? -value : value;
    if (value < low || value > high) {
        return 0;
    }
    *out = (int)value;
    return 1;
}

/* Splits text at each separator into count integers, each within its own
   [low, high]; 0 when a field is missing, extra, not a number or out of
   range. digits[0] gets the first field's digit count. */
static int ParseFields(const WCHAR* text, WCHAR separator, int count, const int* low,
                       const int* high, int* out, int* firstDigits) {
    const WCHAR* start = text;
    for (int field = 0; field < count; field++) {
        const WCHAR* end = wcschr(start, separator);
        if (field == count - 1) {
            end = start + lstrlenW(start);
        } else if (end == NULL) {
            return 0;
        }
        int digits = 0;
        if (!ParseBounded(start, (size_t)(end - start), low[field], high[field], &out[field],
                          &digits)) {
            return 0;
        }
        if (field == 0 && firstDigits != NULL) {
            *firstDigits = digits;
        }
        start = end + 1;
    }
    return 1;
}

static int ParseValue(const OptionSpec* spec, const WCHAR* value, OptionValue* out) {
    static const int dateLow[] = {SETTINGS_FIRST_YEAR, 1, 1};
    static const int dateHigh[] = {SETTINGS_LAST_YEAR, 12, 31};
    static const int sizeLow[] = {1, 1}, sizeHigh[] = {MAX_IMAGE_SIDE, MAX_IMAGE_SIDE};
    static const int colourLow[] = {0, 0, 0}, colourHigh[] = {255, 255, 255};
    int* n = out->number;
    int yearDigits = 4;
    switch (spec->kind) {
    case VALUE_DATE:
        if (!ParseFields(value, L'-', 3, dateLow, dateHigh, n, &yearDigits)) {
            Complain(L"%ls %ls: expected YYYY-MM-DD with year %d to %d, month 1 to 12, day 1 "
                     L"to 31",
                     spec->name, value, SETTINGS_FIRST_YEAR, SETTINGS_LAST_YEAR);
            return 0;
        }
        if (n[2] > RealMonthDays(n[0], n[1])) {
            Complain(L"%ls %ls: there is no such day: %04d-%02d has %d days", spec->name, value,
                     n[0], n[1], RealMonthDays(n[0], n[1]));
            return 0;
        }
        break;
    case VALUE_MONTH:
        if (!ParseFields(value, L'-', 2, dateLow, dateHigh, n, &yearDigits)) {
            Complain(L"%ls %ls: expected YYYY-MM with year %d to %d, month 1 to 12", spec->name,
                     value, SETTINGS_FIRST_YEAR, SETTINGS_LAST_YEAR);
            return 0;
        }
        break;
    case VALUE_SIZE:
        if (!ParseFields(value, L'x', 2, sizeLow, sizeHigh, n, NULL)) {
            Complain(L"%ls %ls: expected WxH with W and H from 1 to %d", spec->name, value,
                     MAX_IMAGE_SIDE);
            return 0;
        }
        break;
    case VALUE_COLOUR:
        if (!ParseFields(value, L',', 3, colourLow, colourHigh, n, NULL)) {
            Complain(L"%ls %ls: expected R,G,B with each from 0 to 255", spec->name, value);
            return 0;
        }
        break;
    default:
        break;
    }
    /* "85-2-28" means 1985 to its writer, and year 85 to the calendar;
       a year of two digits is taken only as 0085. */
    if (yearDigits == 2) {
        Complain(L"%ls %ls: write the year in full (%d is the year %d; write %04d for it)",
                 spec->name, value, n[0], n[0], n[0]);
        return 0;
    }
    out->text = value;
    out->given = 1;
    return 1;
}

int AsksForHelp(int count, WCHAR** arguments) {
    for (int i = 0; i < count; i++) {
        if (!lstrcmpW(arguments[i], L"--help") || !lstrcmpW(arguments[i], L"-h")) {
            return 1;
        }
    }
    return 0;
}

/* The command's entry for the option named by name[0..length), or NULL. */
static const CommandOption* FindOption(const CommandOption* options, int optionCount,
                                       const WCHAR* name, size_t length) {
    for (int i = 0; i < optionCount; i++) {
        const WCHAR* known = OPTIONS[options[i].id].name;
        if ((size_t)lstrlenW(known) == length && wcsncmp(known, name, length) == 0) {
            return &options[i];
        }
    }
    return NULL;
}

int ParseArguments(const WCHAR* command, const CommandOption* options, int optionCount,
                   int maxPositional, int count, WCHAR** arguments, Arguments* parsed) {
    *parsed = Arguments();
    for (int i = 0; i < count; i++) {
        const WCHAR* argument = arguments[i];
        const WCHAR* equals = wcschr(argument, L'=');
        size_t nameLength = equals ? (size_t)(equals - argument) : (size_t)lstrlenW(argument);
        const CommandOption* option = FindOption(options, optionCount, argument, nameLength);
        /* A command that takes another argument takes any that is not one of
           its options: "help --version". */
        if (argument[0] != L'-' || argument[1] == 0 || (option == NULL && maxPositional > 0)) {
            if (parsed->positionalCount >= maxPositional ||
                parsed->positionalCount >= (int)std::size(parsed->positional)) {
                Complain(L"unexpected argument %ls (see biohost help %ls)", argument, command);
                return 0;
            }
            parsed->positional[parsed->positionalCount++] = argument;
            continue;
        }
        if (option == NULL) {
            Complain(L"unknown option %.*ls (see biohost help %ls)", (int)nameLength, argument,
                     command);
            return 0;
        }
        const OptionSpec* spec = &OPTIONS[option->id];
        OptionValue* value = &parsed->option[option->id];
        if (value->given) {
            Complain(L"option %ls is given twice", spec->name);
            return 0;
        }
        for (int j = 0; spec->group != GROUP_NONE && j < optionCount; j++) {
            const OptionSpec* other = &OPTIONS[options[j].id];
            if (other != spec && other->group == spec->group &&
                parsed->option[options[j].id].given) {
                Complain(L"%ls and %ls: %ls", other->name, spec->name, GROUP_CHOICES[spec->group]);
                return 0;
            }
        }
        if (spec->kind == VALUE_NONE) {
            if (equals != NULL) {
                Complain(L"option %ls takes no value", spec->name);
                return 0;
            }
            value->given = 1;
            continue;
        }
        const WCHAR* text = equals != NULL ? equals + 1 : NULL;
        if (text == NULL) {
            if (i + 1 >= count) {
                Complain(L"option %ls needs a value", spec->name);
                return 0;
            }
            text = arguments[++i];
        }
        if (!ParseValue(spec, text, value)) {
            return 0;
        }
    }
    for (int i = 0; i < optionCount; i++) {
        if (options[i].required && !parsed->option[options[i].id].given) {
            WCHAR usage[64];
            OptionWithValue(options[i].id, usage, std::size(usage));
            Complain(L"%ls needs %ls", command, usage);
            return 0;
        }
    }
    return 1;
}
