#ifndef BIOHOST_COMMANDS_H
#define BIOHOST_COMMANDS_H

#include "../command_line.h"

/* The commands, each an ExitStatus of its parsed arguments. */
int RunRender(const Arguments* arguments);
int RunTitle(const Arguments* arguments);
int RunSet(const Arguments* arguments);
int RunOptions(const Arguments* arguments);
int RunView(const Arguments* arguments);
int RunInfo(const Arguments* arguments);
int RunToday(const Arguments* arguments);
int RunCompat(const Arguments* arguments);
int RunVersion(const Arguments* arguments);
int RunHelp(const Arguments* arguments);

/* The usage summary on stderr, for a command line without a command. */
void PrintUsage(void);
/* biohost help [COMMAND] and COMMAND --help: one command's text, or all. */
int PrintHelp(const WCHAR* name);

#endif
