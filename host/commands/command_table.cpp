/* The one list of biohost's commands: their options, texts and functions. */
#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "command_table.h"
#include "commands.h"
#include "../language.h"
#include "../text_out.h"

// Describes each command as a static row and turns a row into its wrapped usage line. The option
// arrays pair ids from the shared OPTIONS table with a required flag and an optional help text; a
// COMMANDS row ties such an array to a description, examples and the function to run. FindCommand
// picks a row by name. CommandSynopsis walks the row's options, builds one bracketed word at a
// time and hands it to AppendWord, which tracks the current line through used and lineStart.
// Options appear in array order, and those of one exclusive group must be neighbours to share
// brackets.
static const CommandOption RENDER_OPTIONS[] = {
    {OPT_OUT, 1, 0},        {OPT_SIZE, 0, 0},         {OPT_SIZES, 0, 0},
    {OPT_BIRTH, 0, 0},      {OPT_MONTH, 0, 0},        {OPT_MONTHS, 0, 0},
    {OPT_BACKGROUND, 0, 0}, {OPT_SETTINGS_DIR, 0, 0}, {OPT_DLL, 0, 0},
};
static const CommandOption SET_OPTIONS[] = {
    {OPT_BIRTH, 0, 0},
    {OPT_MONTH, 0, 0},
    {OPT_BACKGROUND, 0, 0},
    {OPT_SETTINGS_DIR, 0, 0},
};
static const CommandOption OPTIONS_OPTIONS[] = {{OPT_SETTINGS_DIR, 0, 0}, {OPT_DLL, 0, 0}};
// --size has its own help id here, which PrintOptionLines prefers to the shared text; a 0 falls
// back to OPTIONS.
static const CommandOption VIEW_OPTIONS[] = {
    {OPT_SIZE, 0, IDS_OPT_VIEW_SIZE},
    {OPT_SETTINGS_DIR, 0, 0},
    {OPT_DLL, 0, 0},
};
static const CommandOption INFO_OPTIONS[] = {
    {OPT_BIRTH, 0, 0}, {OPT_MONTH, 0, 0}, {OPT_FROM, 0, 0},
    {OPT_DAYS, 0, 0},  {OPT_JSON, 0, 0},  {OPT_CSV, 0, 0},
    {OPT_PLOT, 0, 0},  {OPT_ICS, 0, 0},   {OPT_SETTINGS_DIR, 0, 0},
};
static const CommandOption TODAY_OPTIONS[] = {
    {OPT_DATE, 0, 0},
    {OPT_BIRTH, 0, 0},
    {OPT_JSON, 0, IDS_OPT_TODAY_JSON},
    {OPT_SETTINGS_DIR, 0, 0},
};
static const CommandOption COMPAT_OPTIONS[] = {
    {OPT_MAN, 1, 0},
    {OPT_WOMAN, 1, 0},
    {OPT_JSON, 0, IDS_OPT_COMPAT_JSON},
};
static const CommandOption DLL_ONLY[] = {{OPT_DLL, 0, 0}};

// Row order is the order in which usage and full help list the commands. The extern declaration in
// command_table.h gives this const array external linkage, which C++ would otherwise deny it.
const Command COMMANDS[] = {
    {L"render", RENDER_OPTIONS, (int)std::size(RENDER_OPTIONS), NULL, IDS_DESC_RENDER,
     L"biohost render --out chart.png\n"
     L"biohost render --out next.png --month 2026-01 --size 900x600\n"
     L"biohost render --months 2026-01..2026-12 --out charts/chart-{month}.png\n"
     L"biohost render --sizes 600x400,1200x800 --out chart-{size}.png\n",
     RunRender},
    {L"set", SET_OPTIONS, (int)std::size(SET_OPTIONS), NULL, IDS_DESC_SET,
     L"biohost set --birth 1985-02-28\n"
     L"biohost set --month 2026-01 --background 255,255,255\n",
     RunSet},
    {L"options", OPTIONS_OPTIONS, (int)std::size(OPTIONS_OPTIONS), NULL, IDS_DESC_OPTIONS,
     L"biohost options\n", RunOptions},
    {L"view", VIEW_OPTIONS, (int)std::size(VIEW_OPTIONS), NULL, IDS_DESC_VIEW,
     L"biohost view --size 800x500\n", RunView},
    {L"today", TODAY_OPTIONS, (int)std::size(TODAY_OPTIONS), NULL, IDS_DESC_TODAY,
     L"biohost today\n"
     L"biohost today --date 2027-01-01 --json\n",
     RunToday},
    {L"info", INFO_OPTIONS, (int)std::size(INFO_OPTIONS), NULL, IDS_DESC_INFO,
     L"biohost info --month 2026-01\n"
     L"biohost info --plot --birth 1985-02-28\n"
     L"biohost info --from 2026-12-20 --days 14\n"
     L"biohost info --from 2027-01-01 --days 365 --ics critical-days.ics\n",
     RunInfo},
    {L"compat", COMPAT_OPTIONS, (int)std::size(COMPAT_OPTIONS), NULL, IDS_DESC_COMPAT,
     L"biohost compat --man 1970-07-06 --woman 1996-11-16\n", RunCompat},
    {L"title", DLL_ONLY, (int)std::size(DLL_ONLY), NULL, IDS_DESC_TITLE, L"biohost title\n",
     RunTitle},
    {L"--version", DLL_ONLY, (int)std::size(DLL_ONLY), NULL, IDS_DESC_VERSION,
     L"biohost --version\n", RunVersion},
    {L"help", NULL, 0, L"[COMMAND]", IDS_DESC_HELP, L"biohost help render\n", RunHelp},
};
const int COMMAND_COUNT = (int)std::size(COMMANDS);

const Command* FindCommand(const WCHAR* name) {
    for (const Command& command : COMMANDS) {
        // The comparison is case-sensitive, so "Render" finds nothing.
        if (!lstrcmpW(name, command.name)) {
            return &command;
        }
    }
    return NULL;
}

/* Appends word to the synopsis, starting a new line indented under the
   command's name when the line would pass width. */
static void AppendWord(WCHAR* text, size_t size, size_t* used, size_t* lineStart, int indent,
                       int width, const WCHAR* word) {
    size_t length = (size_t)lstrlenW(word);
    // The 1 is the space before the word. At width 96, a line of 90 takes a word of 5 (90 + 1 + 5
    // = 96), but one of 6 wraps. A word is never split, so one wider than the line still overflows
    // it.
    if (*used - *lineStart + 1 + length > (size_t)width) {
        Append(text, size, used, L"\n");
        *lineStart = *used;
        // Padding an empty string to indent columns writes only spaces. They already include the
        // gap after the command's name, so no further space is added.
        Append(text, size, used, L"%*ls", indent, L"");
    } else {
        Append(text, size, used, L" ");
    }
    Append(text, size, used, L"%ls", word);
}

void CommandSynopsis(const Command* command, int width, WCHAR* text, size_t size) {
    size_t used = 0, lineStart = 0;
    text[0] = 0;
    Append(text, size, &used, L"biohost %ls", command->name);
    // "biohost render" is 14 characters, so wrapped lines indent by 15 and start under the first
    // option.
    int indent = (int)used + 1;
    for (int i = 0; i < command->optionCount; i++) {
        const CommandOption* option = &command->options[i];
        OptionGroup group = OPTIONS[option->id].group;
        WCHAR word[128];
        size_t wordUsed = 0;
        word[0] = 0;
        if (!option->required) {
            Append(word, std::size(word), &wordUsed, L"[");
        }
        /* The options of one group share a pair of brackets: [--json|--csv]. */
        for (;;) {
            WCHAR usage[64];
            OptionWithValue(command->options[i].id, usage, std::size(usage));
            Append(word, std::size(word), &wordUsed, L"%ls", usage);
            // Only the next entry is compared, and the bounds test comes first so that the last
            // option never reads past the array.
            if (group == GROUP_NONE || i + 1 >= command->optionCount ||
                OPTIONS[command->options[i + 1].id].group != group) {
                break;
            }
            Append(word, std::size(word), &wordUsed, L"|");
            // This advances the outer loop's index too, so a grouped option is not shown again.
            // The pointer option stays on the group's first member, whose required flag decides
            // both brackets.
            i++;
        }
        if (!option->required) {
            Append(word, std::size(word), &wordUsed, L"]");
        }
        AppendWord(text, size, &used, &lineStart, indent, width, word);
    }
    if (command->positional != NULL) {
        AppendWord(text, size, &used, &lineStart, indent, width, command->positional);
    }
}
