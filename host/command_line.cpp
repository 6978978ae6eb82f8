/*
 * Checks a command's arguments against one table of options and turns them into numbers and text.
 * ParseArguments looks each argument up among the options that the command accepts, refuses
 * repeats and clashes within a group, and hands values to ParseValue, which checks them by kind
 * and stores the result under the option's id. The first mistake is reported through Complain and
 * ends the parse with 0, so the parsed result is meant for use only after a 1. Size lists are the
 * exception: they are checked but kept as text, and SizeListSizes reads their numbers again.
 */
#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "command_line.h"
#include "gregorian.h"
#include "language.h"
#include "text_out.h"
#include "../settings/settings.h"

// Indexed by OptionId, so the rows must stay in the order of the ids. A NULL value name goes with
// VALUE_NONE, an option that stands alone. Options that share a group other than GROUP_NONE
// exclude each other.
const KnownOption OPTIONS[OPTION_COUNT] = {
    {L"--out", VALUE_PATH, L"FILE", IDS_OPT_OUT, GROUP_NONE},
    {L"--size", VALUE_SIZE, L"WxH", IDS_OPT_SIZE, GROUP_SIZES},
    {L"--birth", VALUE_DATE, L"YYYY-MM-DD", IDS_OPT_BIRTH, GROUP_NONE},
    {L"--month", VALUE_MONTH, L"YYYY-MM", IDS_OPT_MONTH, GROUP_MONTHS},
    {L"--background", VALUE_COLOUR, L"R,G,B", IDS_OPT_BACKGROUND, GROUP_NONE},
    {L"--settings-dir", VALUE_PATH, L"DIR", IDS_OPT_SETTINGS_DIR, GROUP_NONE},
    {L"--dll", VALUE_PATH, L"PATH", IDS_OPT_DLL, GROUP_NONE},
    {L"--json", VALUE_NONE, NULL, IDS_OPT_JSON, GROUP_REPORT_FORM},
    {L"--csv", VALUE_NONE, NULL, IDS_OPT_CSV, GROUP_REPORT_FORM},
    {L"--plot", VALUE_NONE, NULL, IDS_OPT_PLOT, GROUP_REPORT_FORM},
    {L"--man", VALUE_DATE, L"YYYY-MM-DD", IDS_OPT_MAN, GROUP_NONE},
    {L"--woman", VALUE_DATE, L"YYYY-MM-DD", IDS_OPT_WOMAN, GROUP_NONE},
    {L"--date", VALUE_DATE, L"YYYY-MM-DD", IDS_OPT_DATE, GROUP_NONE},
    {L"--from", VALUE_DATE, L"YYYY-MM-DD", IDS_OPT_FROM, GROUP_NONE},
    {L"--days", VALUE_DAYS, L"N", IDS_OPT_DAYS, GROUP_NONE},
    {L"--ics", VALUE_PATH, L"FILE", IDS_OPT_ICS, GROUP_REPORT_FORM},
    {L"--months", VALUE_MONTH_RANGE, L"YYYY-MM..YYYY-MM", IDS_OPT_MONTHS, GROUP_MONTHS},
    {L"--sizes", VALUE_SIZE_LIST, L"WxH,WxH...", IDS_OPT_SIZES, GROUP_SIZES},
};

// Indexed by group. The leading 0 is not looked up, because ParseArguments skips GROUP_NONE.
static const int GROUP_CHOICES[] = {0, IDS_GROUP_REPORT_FORM, IDS_GROUP_MONTHS, IDS_GROUP_SIZES};
// Catches a missing text, but not texts in the wrong order.
static_assert(std::size(GROUP_CHOICES) == GROUP_COUNT, "a text for each group of options");

// Writes "--size WxH" for an option with a value and just "--json" for one without.
void OptionWithValue(OptionId id, WCHAR* text, size_t size) {
    const KnownOption* known = &OPTIONS[id];
    _snwprintf(text, size, L"%ls%ls%ls", known->name, known->valueName ? L" " : L"",
               known->valueName ? known->valueName : L"");
    // _snwprintf leaves out the terminator when the text fills the buffer.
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
        // Stops long input before the multiplication can overflow; anything above this would be
        // refused in the end anyway.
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
        // The last field takes all the remaining text, so a surplus separator makes it fail as a
        // number.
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

// Fills out->number by kind: year, month, day for a date; width, height for a size; red, green,
// blue for a colour; two year and month pairs for a range. Returns 0 after complaining, with given
// still unset, though some numbers may have been written.
static int ParseValue(const KnownOption* known, const WCHAR* value, OptionValue* out) {
    static const int dateLow[] = {SETTINGS_FIRST_YEAR, 1, 1};
    static const int dateHigh[] = {SETTINGS_LAST_YEAR, 12, 31};
    static const int sizeLow[] = {1, 1}, sizeHigh[] = {MAX_IMAGE_SIDE, MAX_IMAGE_SIDE};
    static const int colourLow[] = {0, 0, 0}, colourHigh[] = {255, 255, 255};
    int* n = out->number;
    // Kinds without a year never change this, so they pass the two-digit year check at the end.
    int yearDigits = 4;
    switch (known->kind) {
    case VALUE_DATE:
        if (!ParseFields(value, L'-', 3, dateLow, dateHigh, n, &yearDigits)) {
            Complain(Text(IDS_ARG_DATE), known->name, value, SETTINGS_FIRST_YEAR,
                     SETTINGS_LAST_YEAR);
            return 0;
        }
        // Safe to look up only here, once ParseFields has limited the month to 1 to 12.
        if (n[2] > RealMonthDays(n[0], n[1])) {
            Complain(Text(IDS_ARG_NO_SUCH_DAY), known->name, value, n[0], n[1],
                     RealMonthDays(n[0], n[1]));
            return 0;
        }
        break;
    case VALUE_MONTH:
        if (!ParseFields(value, L'-', 2, dateLow, dateHigh, n, &yearDigits)) {
            Complain(Text(IDS_ARG_MONTH), known->name, value, SETTINGS_FIRST_YEAR,
                     SETTINGS_LAST_YEAR);
            return 0;
        }
        break;
    case VALUE_SIZE:
        if (!ParseFields(value, L'x', 2, sizeLow, sizeHigh, n, NULL)) {
            Complain(Text(IDS_ARG_SIZE), known->name, value, MAX_IMAGE_SIDE);
            return 0;
        }
        break;
    case VALUE_COLOUR:
        if (!ParseFields(value, L',', 3, colourLow, colourHigh, n, NULL)) {
            Complain(Text(IDS_ARG_COLOUR), known->name, value);
            return 0;
        }
        break;
    case VALUE_DAYS: {
        static const int daysLow[] = {1}, daysHigh[] = {MAX_SPAN_DAYS};
        // With a count of 1 the separator plays no part: a comma is refused as a non-digit.
        if (!ParseFields(value, L',', 1, daysLow, daysHigh, n, NULL)) {
            Complain(Text(IDS_ARG_DAYS), known->name, value, MAX_SPAN_DAYS);
            return 0;
        }
        break;
    }
    case VALUE_MONTH_RANGE: {
        const WCHAR* dots = wcsstr(value, L"..");
        WCHAR first[32];
        int firstDigits = 4, lastDigits = 4;
        // The first month is copied out because ParseFields needs it to end at the dots. In
        // "1985-02..1985-05" the dots are at offset 7, so a limit of 8 copies 7 characters and the
        // terminator. The offset test before it keeps the copy within the buffer, and the comma
        // operator places the copy between the two tests.
        if (dots == NULL || dots - value >= (ptrdiff_t)std::size(first) ||
            (lstrcpynW(first, value, (int)(dots - value) + 1),
             !ParseFields(first, L'-', 2, dateLow, dateHigh, n, &firstDigits)) ||
            !ParseFields(dots + 2, L'-', 2, dateLow, dateHigh, n + 2, &lastDigits)) {
            Complain(Text(IDS_ARG_MONTH_RANGE), known->name, value, SETTINGS_FIRST_YEAR,
                     SETTINGS_LAST_YEAR);
            return 0;
        }
        // A short year at either end counts. For "1985-01..86-02" the result is 2 and n[0] becomes
        // 86, so that the message below names the year at fault.
        yearDigits = firstDigits == 2 ? 2 : lastDigits;
        if (yearDigits == 2 && firstDigits != 2) {
            n[0] = n[2];
        }
        // Year * 12 + month puts months in order: 1985-12 gives 23832 and 1986-01 gives 23833.
        // Equal months are accepted. Short years skip this test so that they get their own
        // message.
        if (yearDigits != 2 && n[0] * 12 + n[1] > n[2] * 12 + n[3]) {
            Complain(Text(IDS_ARG_MONTH_ORDER), known->name, value);
            return 0;
        }
        break;
    }
    case VALUE_SIZE_LIST: {
        // The numbers are used only for this check and then dropped.
        int sizes[2 * MAX_SIZES];
        if (SizeListSizes(value, sizes, MAX_SIZES) == 0) {
            Complain(Text(IDS_ARG_SIZE_LIST), known->name, value, MAX_SIZES, MAX_IMAGE_SIDE);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    /* "85-2-28" means 1985 to its writer, and year 85 to the calendar;
       a year of two digits is taken only as 0085. */
    if (yearDigits == 2) {
        Complain(Text(IDS_ARG_SHORT_YEAR), known->name, value, n[0], n[0], n[0]);
        return 0;
    }
    // Points into the caller's argument without copying it, so the arguments must outlive the
    // parsed result.
    out->text = value;
    out->given = 1;
    return 1;
}

// Writes width and height pairs and returns how many: "600x400,800x600" gives 600, 400, 800, 600
// and 2. The array needs room for 2 * maxSizes integers. Any bad item makes the result 0, even
// after good ones were written.
int SizeListSizes(const WCHAR* text, int* sizes, int maxSizes) {
    static const int sizeLow[] = {1, 1}, sizeHigh[] = {MAX_IMAGE_SIDE, MAX_IMAGE_SIDE};
    int count = 0;
    const WCHAR* start = text;
    for (;;) {
        const WCHAR* end = wcschr(start, L',');
        size_t length = end ? (size_t)(end - start) : (size_t)lstrlenW(start);
        WCHAR item[32];
        // The count is tested before anything is stored, so one size too many is refused instead
        // of written past the array. An empty item, as after a trailing comma, is refused too.
        if (count >= maxSizes || length == 0 || length >= std::size(item)) {
            return 0;
        }
        lstrcpynW(item, start, (int)length + 1);
        if (!ParseFields(item, L'x', 2, sizeLow, sizeHigh, sizes + 2 * count, NULL)) {
            return 0;
        }
        count++;
        if (end == NULL) {
            return count;
        }
        start = end + 1;
    }
}

// Looks at each argument without regard to its place, so "-h" counts even where it would be an
// option's value.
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
        // Both tests are needed: the name may be followed by "=value", and comparing only the
        // first characters would take "--size" for "--sizes".
        if ((size_t)lstrlenW(known) == length && wcsncmp(known, name, length) == 0) {
            return &options[i];
        }
    }
    return NULL;
}

// Having too few positional arguments is not an error here; a caller that needs one must test
// positionalCount.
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
            // Two limits apply: the command's own and the size of the array. A lone "-" is counted
            // as positional as well.
            if (parsed->positionalCount >= maxPositional ||
                parsed->positionalCount >= (int)std::size(parsed->positional)) {
                Complain(Text(IDS_ARG_UNEXPECTED), argument, command);
                return 0;
            }
            parsed->positional[parsed->positionalCount++] = argument;
            continue;
        }
        if (option == NULL) {
            Complain(Text(IDS_ARG_UNKNOWN_OPTION), (int)nameLength, argument, command);
            return 0;
        }
        const KnownOption* known = &OPTIONS[option->id];
        OptionValue* value = &parsed->option[option->id];
        // A repeat is an error, so no value is silently replaced.
        if (value->given) {
            Complain(Text(IDS_ARG_TWICE), known->name);
            return 0;
        }
        // Compares with the options given so far: for "--json --csv" the clash is found at --csv.
        // Only options that this command accepts are examined.
        for (int j = 0; known->group != GROUP_NONE && j < optionCount; j++) {
            const KnownOption* other = &OPTIONS[options[j].id];
            if (other != known && other->group == known->group &&
                parsed->option[options[j].id].given) {
                Complain(Text(IDS_ARG_GROUP), other->name, known->name,
                         Text(GROUP_CHOICES[known->group]));
                return 0;
            }
        }
        if (known->kind == VALUE_NONE) {
            if (equals != NULL) {
                Complain(Text(IDS_ARG_NO_VALUE), known->name);
                return 0;
            }
            value->given = 1;
            continue;
        }
        // "--out=" gives an empty but present text, so the next argument is not taken as its
        // value.
        const WCHAR* text = equals != NULL ? equals + 1 : NULL;
        if (text == NULL) {
            if (i + 1 >= count) {
                Complain(Text(IDS_ARG_NEEDS_VALUE), known->name);
                return 0;
            }
            // Steps over the value so that the loop does not read it as an option; it may begin
            // with a dash.
            text = arguments[++i];
        }
        if (!ParseValue(known, text, value)) {
            return 0;
        }
    }
    // Comes after the loop because options may appear in any order, so a missing one is known only
    // at the end.
    for (int i = 0; i < optionCount; i++) {
        if (options[i].required && !parsed->option[options[i].id].given) {
            WCHAR usage[64];
            OptionWithValue(options[i].id, usage, std::size(usage));
            Complain(Text(IDS_ARG_REQUIRED), command, usage);
            return 0;
        }
    }
    return 1;
}
