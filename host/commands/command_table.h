#ifndef BIOHOST_COMMAND_TABLE_H
#define BIOHOST_COMMAND_TABLE_H

#include <windows.h>

#include "../command_line.h"

/* Runs a command on its parsed arguments; an ExitStatus. */
typedef int (*CommandFn)(const Arguments* arguments);

/* One command of biohost: everything help, usage and dispatch say of it. */
struct Command {
    const WCHAR* name;
    const CommandOption* options;
    int optionCount;
    const WCHAR* positional; /* the other argument in the synopsis, or NULL */
    int description;         /* a string id: lines, each ending in \n */
    const WCHAR* examples;   /* lines of commands, each ending in \n */
    CommandFn run;
};

extern const Command COMMANDS[];
extern const int COMMAND_COUNT;

/* The command of that name, or NULL. */
const Command* FindCommand(const WCHAR* name);

/* "biohost render --out FILE.png|FILE.bmp [--size WxH] ...", wrapped under
   the command's name at width columns. */
void CommandSynopsis(const Command* command, int width, WCHAR* text, size_t size);

#endif
