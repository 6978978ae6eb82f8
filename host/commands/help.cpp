/* biohost help: every text comes from the command table, so help, usage
   and the commands themselves cannot drift apart. */
#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "command_table.h"
#include "commands.h"
#include "../language.h"
#include "../text_out.h"

/* Synopses wrap at this width; option texts start at OPTION_TEXT_COLUMN. */
enum { SYNOPSIS_WIDTH = 96, OPTION_TEXT_COLUMN = 24 };

/* Lines of text, each indented. */
static void PrintIndented(const WCHAR* text, int indent) {
    while (*text != 0) {
        const WCHAR* end = wcschr(text, L'\n');
        int length = end ? (int)(end - text) : lstrlenW(text);
        Print(TEXT_OUT, L"%*ls%.*ls\n", indent, L"", length, text);
        // The newline is skipped only if there was one; after a last line without it, text must
        // stop on the terminator to end the loop.
        text += length + (end ? 1 : 0);
    }
}

static void PrintOptionLines(const Command* command) {
    for (int i = 0; i < command->optionCount; i++) {
        const CommandOption* option = &command->options[i];
        WCHAR usage[64];
        OptionWithValue(option->id, usage, std::size(usage));
        // A command's own text wins over the option's general one, so one option can read
        // differently under two commands.
        const WCHAR* text = Text(option->help ? option->help : OPTIONS[option->id].help);
        /* An option too wide for its column gets a line of its own. */
        if (lstrlenW(usage) >= OPTION_TEXT_COLUMN - 2) {
            Print(TEXT_OUT, L"  %ls\n", usage);
            PrintIndented(text, OPTION_TEXT_COLUMN);
            continue;
        }
        const WCHAR* end = wcschr(text, L'\n');
        int length = end ? (int)(end - text) : lstrlenW(text);
        Print(TEXT_OUT, L"  %-*ls%.*ls\n", OPTION_TEXT_COLUMN - 2, usage, length, text);
        // The first line shares the row with the option's name; the rest align beneath it.
        if (end != NULL) {
            PrintIndented(end + 1, OPTION_TEXT_COLUMN);
        }
    }
}

static void PrintCommandText(const Command* command) {
    // Passed as an argument, not as the format, so a percent sign in the text prints as it is.
    Print(TEXT_OUT, L"%ls", Text(command->description));
    PrintOptionLines(command);
    const WCHAR* firstEnd = wcschr(command->examples, L'\n');
    // Each example ends in a newline, so anything after the first one means a second example and
    // the plural heading.
    int several = firstEnd != NULL && firstEnd[1] != 0;
    Print(TEXT_OUT, L"%ls", Text(several ? IDS_HELP_EXAMPLES : IDS_HELP_EXAMPLE));
    PrintIndented(command->examples, 2);
}

void PrintUsage(void) {
    Print(TEXT_ERR, L"%ls", Text(IDS_USAGE_HEADING));
    for (int i = 0; i < COMMAND_COUNT; i++) {
        WCHAR synopsis[512];
        // Wrapping happens before the two-space indent below, so a printed line can reach 98
        // columns.
        CommandSynopsis(&COMMANDS[i], SYNOPSIS_WIDTH, synopsis, std::size(synopsis));
        const WCHAR* line = synopsis;
        // The synopsis is split again here because each wrapped line needs the indent, and
        // PrintIndented writes to stdout, not stderr.
        while (*line != 0) {
            const WCHAR* end = wcschr(line, L'\n');
            int length = end ? (int)(end - line) : lstrlenW(line);
            Print(TEXT_ERR, L"  %.*ls\n", length, line);
            line += length + (end ? 1 : 0);
        }
    }
    Print(TEXT_ERR, L"%ls", Text(IDS_USAGE_ONE_COMMAND));
}

int PrintHelp(const WCHAR* name) {
    WCHAR synopsis[512];
    if (name != NULL) {
        const Command* command = FindCommand(name);
        if (command == NULL) {
            Complain(Text(IDS_UNKNOWN_COMMAND), name);
            return EXIT_USAGE;
        }
        CommandSynopsis(command, SYNOPSIS_WIDTH, synopsis, std::size(synopsis));
        // Here the localized text is itself the format and takes the synopsis as its argument.
        Print(TEXT_OUT, Text(IDS_HELP_USAGE), synopsis);
        PrintCommandText(command);
        return EXIT_DONE;
    }
    Print(TEXT_OUT, L"%ls", Text(IDS_HELP_INTRO));
    for (int i = 0; i < COMMAND_COUNT; i++) {
        CommandSynopsis(&COMMANDS[i], SYNOPSIS_WIDTH, synopsis, std::size(synopsis));
        Print(TEXT_OUT, L"%ls\n", synopsis);
        PrintCommandText(&COMMANDS[i]);
        Print(TEXT_OUT, L"\n");
    }
    Print(TEXT_OUT, L"%ls\n%ls", Text(IDS_HELP_SETTINGS_HOME), Text(IDS_HELP_LANGUAGE));
    return EXIT_DONE;
}

int RunHelp(const Arguments* arguments) {
    // Without a name, NULL selects the help of all commands.
    return PrintHelp(arguments->positionalCount > 0 ? arguments->positional[0] : NULL);
}
