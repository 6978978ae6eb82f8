/* The one list of biohost's commands: their options, texts and functions. */
#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "command_table.h"
#include "commands.h"
#include "../text_out.h"

static const CommandOption RENDER_OPTIONS[] = {
    {OPT_OUT, 1, NULL},        {OPT_SIZE, 0, NULL},         {OPT_SIZES, 0, NULL},
    {OPT_BIRTH, 0, NULL},      {OPT_MONTH, 0, NULL},        {OPT_MONTHS, 0, NULL},
    {OPT_BACKGROUND, 0, NULL}, {OPT_SETTINGS_DIR, 0, NULL}, {OPT_DLL, 0, NULL},
};
static const CommandOption SET_OPTIONS[] = {
    {OPT_BIRTH, 0, NULL},
    {OPT_MONTH, 0, NULL},
    {OPT_BACKGROUND, 0, NULL},
    {OPT_SETTINGS_DIR, 0, NULL},
};
static const CommandOption OPTIONS_OPTIONS[] = {{OPT_SETTINGS_DIR, 0, NULL}, {OPT_DLL, 0, NULL}};
static const CommandOption VIEW_OPTIONS[] = {
    {OPT_SIZE, 0, L"the window's first image size (default 600x400)"},
    {OPT_SETTINGS_DIR, 0, NULL},
    {OPT_DLL, 0, NULL},
};
static const CommandOption INFO_OPTIONS[] = {
    {OPT_BIRTH, 0, NULL}, {OPT_MONTH, 0, NULL}, {OPT_FROM, 0, NULL},
    {OPT_DAYS, 0, NULL},  {OPT_JSON, 0, NULL},  {OPT_CSV, 0, NULL},
    {OPT_PLOT, 0, NULL},  {OPT_ICS, 0, NULL},   {OPT_SETTINGS_DIR, 0, NULL},
};
static const CommandOption TODAY_OPTIONS[] = {
    {OPT_DATE, 0, NULL},
    {OPT_BIRTH, 0, NULL},
    {OPT_JSON, 0, L"the reading as JSON"},
    {OPT_SETTINGS_DIR, 0, NULL},
};
static const CommandOption COMPAT_OPTIONS[] = {
    {OPT_MAN, 1, NULL},
    {OPT_WOMAN, 1, NULL},
    {OPT_JSON, 0, L"the result as JSON"},
};
static const CommandOption DLL_ONLY[] = {{OPT_DLL, 0, NULL}};

const Command COMMANDS[] = {
    {L"render", RENDER_OPTIONS, (int)std::size(RENDER_OPTIONS), NULL,
     L"Renders the chart of the saved settings into an image file through the plug-in.\n"
     L"--birth, --month and --background change this image only, never the saved settings.\n"
     L"--months and --sizes render many charts in one run, month by month and each size,\n"
     L"with one line per file written; {month} in --out becomes YYYY-MM and {size} WxH. Every\n"
     L"name is checked before the first chart; the first failure ends the run, and the\n"
     L"files written before it stay.\n",
     L"biohost render --out chart.png\n"
     L"biohost render --out next.png --month 2026-01 --size 900x600\n"
     L"biohost render --months 2026-01..2026-12 --out charts/chart-{month}.png\n"
     L"biohost render --sizes 600x400,1200x800 --out chart-{size}.png\n",
     RunRender},
    {L"set", SET_OPTIONS, (int)std::size(SET_OPTIONS), NULL,
     L"Writes the options given into the saved settings, as the settings dialog would, and\n"
     L"prints what the settings file then holds.\n",
     L"biohost set --birth 1985-02-28\n"
     L"biohost set --month 2026-01 --background 255,255,255\n",
     RunSet},
    {L"options", OPTIONS_OPTIONS, (int)std::size(OPTIONS_OPTIONS), NULL,
     L"Opens the plug-in's settings dialog (it needs a display) and says what became of the\n"
     L"settings: saved, and where; not changed, when the dialog was cancelled; or that they\n"
     L"could not be saved, and why (exit status 1).\n",
     L"biohost options\n", RunOptions},
    {L"view", VIEW_OPTIONS, (int)std::size(VIEW_OPTIONS), NULL,
     L"Opens a window that shows the chart of the saved settings as the image host does;\n"
     L"its menu opens the settings dialog and saves the image. A status bar under the\n"
     L"chart reads the day under the pointer. Keys: Page Up and Page Down the previous and\n"
     L"the next month, Home this month (each saved in the settings), F5 render again,\n"
     L"Ctrl+S save the image, F1 the keys.\n",
     L"biohost view --size 800x500\n", RunView},
    {L"today", TODAY_OPTIONS, (int)std::size(TODAY_OPTIONS), NULL,
     L"Prints one day's reading in a few lines: the date and weekday, each cycle in percent\n"
     L"with a mark for rising or falling, whether it is a critical day (a cycle crosses zero)\n"
     L"and the next critical day of each cycle. --birth and --date change this reading only.\n",
     L"biohost today\n"
     L"biohost today --date 2027-01-01 --json\n",
     RunToday},
    {L"info", INFO_OPTIONS, (int)std::size(INFO_OPTIONS), NULL,
     L"Prints the month's numbers as the chart draws them: each day's date and weekday, the\n"
     L"three cycles in percent, the critical days (a cycle crosses zero) and the peaks.\n"
     L"--from and --days give any span of days instead, each day as the chart of its month\n"
     L"shows it; --ics writes the critical days into a calendar file. --birth, --month and\n"
     L"--from change this report only, never the saved settings.\n",
     L"biohost info --month 2026-01\n"
     L"biohost info --plot --birth 1985-02-28\n"
     L"biohost info --from 2026-12-20 --days 14\n"
     L"biohost info --from 2027-01-01 --days 365 --ics critical-days.ics\n",
     RunInfo},
    {L"compat", COMPAT_OPTIONS, (int)std::size(COMPAT_OPTIONS), NULL,
     L"Prints the compatibility dialog's two scores and lines for two birth dates.\n",
     L"biohost compat --man 1970-07-06 --woman 1996-11-16\n", RunCompat},
    {L"title", DLL_ONLY, (int)std::size(DLL_ONLY), NULL,
     L"Prints the plug-in's title as the host receives it.\n", L"biohost title\n", RunTitle},
    {L"--version", DLL_ONLY, (int)std::size(DLL_ONLY), NULL,
     L"Prints biohost's version and the plug-in's, each from its file's version resource,\n"
     L"with the file's path.\n",
     L"biohost --version\n", RunVersion},
    {L"help", NULL, 0, L"[COMMAND]",
     L"Explains every command, or one; COMMAND --help does the same.\n", L"biohost help render\n",
     RunHelp},
};
const int COMMAND_COUNT = (int)std::size(COMMANDS);

const Command* FindCommand(const WCHAR* name) {
    for (const Command& command : COMMANDS) {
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
    if (*used - *lineStart + 1 + length > (size_t)width) {
        Append(text, size, used, L"\n");
        *lineStart = *used;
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
            if (group == GROUP_NONE || i + 1 >= command->optionCount ||
                OPTIONS[command->options[i + 1].id].group != group) {
                break;
            }
            Append(word, std::size(word), &wordUsed, L"|");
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
