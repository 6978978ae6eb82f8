/* biohost: plays the host application's part of the plug-in contract, so the
   module can be run and tested without the host. It renders and opens the
   dialogs only through the DLL's exports; the settings file, and the numbers
   of info and compat, come from the module's own code, linked in. Text is
   UTF-16 from the command line to the console; it becomes ANSI only where the
   module takes it. */
#include <windows.h>

#include "command_line.h"
#include "commands/command_table.h"
#include "commands/commands.h"
#include "language.h"
#include "text_out.h"

int wmain(int argc, wchar_t** argv) {
    InitTextOut();
    if (!TakeLanguageOption(&argc, argv)) {
        return EXIT_USAGE;
    }
    if (argc < 2) {
        PrintUsage();
        return EXIT_USAGE;
    }
    if (!lstrcmpW(argv[1], L"--help") || !lstrcmpW(argv[1], L"-h")) {
        return PrintHelp(NULL);
    }
    const Command* command = FindCommand(argv[1]);
    if (command == NULL) {
        Complain(Text(IDS_UNKNOWN_COMMAND), argv[1]);
        return EXIT_USAGE;
    }
    if (AsksForHelp(argc - 2, argv + 2)) {
        return PrintHelp(command->name);
    }
    Arguments arguments;
    int positional = command->positional != NULL ? MAX_POSITIONAL : 0;
    if (!ParseArguments(command->name, command->options, command->optionCount, positional, argc - 2,
                        argv + 2, &arguments)) {
        return EXIT_USAGE;
    }
    return command->run(&arguments);
}
