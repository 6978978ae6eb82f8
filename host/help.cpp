/* biohost help: what each command does, each of its options, and an example. */
#include <windows.h>
#include <string.h>

#include "host.h"
#include "text_out.h"

// One entry of the help table. PrintUsage shows the synopsis alone; Help matches the name exactly
// and follows the synopsis with the text, in which marks such as %birth stand for option lines
// shared between commands.
struct CommandHelp {
    const char* name;
    const char* synopsis;
    const char* text; /* the options, then examples */
};

// Option lines that several commands share, kept once and put in place of their marks by
// PrintCommandText. Each ends with a line break, so marks can follow one another in a command's
// text with nothing between them.
static const char SETTINGS_DIR_HELP[] =
    "  --settings-dir DIR    the folder whose vy_bio.dat holds the settings, instead of\n"
    "                        the settings home (see biohost help)\n";
static const char DLL_HELP[] =
    "  --dll PATH            the plug-in to load instead of vy_bio.dll beside biohost.exe\n";
static const char BIRTH_HELP[] =
    "  --birth YYYY-MM-DD    the birth date, a real calendar date of year 1 to 3000\n";
static const char MONTH_HELP[] = "  --month YYYY-MM       the month shown, year 1 to 3000\n";
static const char BACKGROUND_HELP[] =
    "  --background R,G,B    the chart's background colour, each from 0 to 255\n";

// The usage and the full help list the commands in this order. A percent sign in a text is read as
// the start of a mark and is not printed itself; a synopsis is printed as it stands.
static const CommandHelp COMMANDS[] = {
    {"render",
     "biohost render --out FILE.png|FILE.bmp [--size WxH] [--birth YYYY-MM-DD]\n"
     "               [--month YYYY-MM] [--background R,G,B] [--settings-dir DIR] [--dll PATH]",
     "Renders the chart of the saved settings into an image file through the plug-in.\n"
     "--birth, --month and --background change this image only, never the saved settings.\n"
     "  --out FILE            the image to write; .png or .bmp chooses the format\n"
     "  --size WxH            the image's width and height, 1 to 20000 each (default 600x400)\n"
     "%birth%month%background%settings%dll"
     "examples:\n"
     "  biohost render --out chart.png\n"
     "  biohost render --out next.png --month 2026-01 --size 900x600\n"},
    {"set",
     "biohost set [--birth YYYY-MM-DD] [--month YYYY-MM] [--background R,G,B]\n"
     "            [--settings-dir DIR]",
     "Writes the options given into the saved settings, as the settings dialog would, and\n"
     "prints what the settings file then holds.\n"
     "%birth%month%background%settings"
     "examples:\n"
     "  biohost set --birth 1985-02-28\n"
     "  biohost set --month 2026-01 --background 255,255,255\n"},
    {"options", "biohost options [--settings-dir DIR] [--dll PATH]",
     "Opens the plug-in's settings dialog (it needs a display) and says what became of the\n"
     "settings: saved, and where; not changed, when the dialog was cancelled; or that they\n"
     "could not be saved, and why (exit status 1).\n"
     "%settings%dll"
     "example:\n"
     "  biohost options\n"},
    {"view", "biohost view [--size WxH] [--settings-dir DIR] [--dll PATH]",
     "Opens a window that shows the chart of the saved settings as the image host does;\n"
     "its menu opens the settings dialog and saves the image. A status bar under the\n"
     "chart reads the day under the pointer. Keys: Page Up and Page Down the previous and\n"
     "the next month, Home this month (each saved in the settings), F5 render again,\n"
     "Ctrl+S save the image, F1 the keys.\n"
     "  --size WxH            the window's first image size (default 600x400)\n"
     "%settings%dll"
     "example:\n"
     "  biohost view --size 800x500\n"},
    {"info",
     "biohost info [--birth YYYY-MM-DD] [--month YYYY-MM] [--json|--csv|--plot]\n"
     "             [--settings-dir DIR]",
     "Prints the month's numbers as the chart draws them: each day's date and weekday, the\n"
     "three cycles in percent, the critical days (a cycle crosses zero) and the peaks.\n"
     "--birth and --month change this report only, never the saved settings.\n"
     "%birth%month"
     "  --json                the report as JSON\n"
     "  --csv                 one line per day, comma-separated, with a header line\n"
     "  --plot                the month as a text chart as wide as the terminal (COLUMNS)\n"
     "%settings"
     "examples:\n"
     "  biohost info --month 2026-01\n"
     "  biohost info --plot --birth 1985-02-28\n"},
    {"compat", "biohost compat --man YYYY-MM-DD --woman YYYY-MM-DD [--json]",
     "Prints the compatibility dialog's two scores and lines for two birth dates.\n"
     "  --man YYYY-MM-DD      the man's birth date, a real calendar date\n"
     "  --woman YYYY-MM-DD    the woman's birth date\n"
     "  --json                the result as JSON\n"
     "example:\n"
     "  biohost compat --man 1970-07-06 --woman 1996-11-16\n"},
    {"title", "biohost title [--dll PATH]",
     "Prints the plug-in's title as the host receives it.\n"
     "%dll"
     "example:\n"
     "  biohost title\n"},
    {"--version", "biohost --version [--dll PATH]",
     "Prints biohost's version and the plug-in's, each from its file's version resource,\n"
     "with the file's path.\n"
     "%dll"
     "example:\n"
     "  biohost --version\n"},
    {"help", "biohost help [COMMAND]",
     "Explains every command, or one; COMMAND --help does the same.\n"
     "example:\n"
     "  biohost help render\n"},
};

// Help writes this directly and not through PrintCommandText, which would drop both percent signs
// of %APPDATA% as marks it does not know.
static const char SETTINGS_HOME_HELP[] =
    "Settings: every command without --settings-dir uses one settings home, created on\n"
    "first use: on Linux ${XDG_CONFIG_HOME:-$HOME/.config}/biohost/, on Windows\n"
    "%APPDATA%\\biohost\\. The settings file there is vy_bio.dat.\n";

/* The command's text with each %name replaced by that option's lines. */
static void PrintCommandText(const char* text) {
    // Marks are compared as prefixes and the first match wins. None of these is the start of
    // another, so their order is free; a longer mark that begins with a shorter one would have to
    // stand before it.
    static const struct {
        const char* mark;
        const char* lines;
    } OPTION_LINES[] = {{"%birth", BIRTH_HELP},
                        {"%month", MONTH_HELP},
                        {"%background", BACKGROUND_HELP},
                        {"%settings", SETTINGS_DIR_HELP},
                        {"%dll", DLL_HELP}};
    // Each turn writes the plain text up to the next percent sign, then the lines its mark stands
    // for. In %birth%month the turn after %birth finds the sign at once, so plain is 0 and an
    // empty chunk goes out before the month's lines.
    while (*text != '\0') {
        const char* mark = strchr(text, '%');
        size_t plain = mark != NULL ? (size_t)(mark - text) : strlen(text);
        char chunk[1024];
        // One byte of chunk is kept for the closing zero, so a run of plain text between marks has
        // to fit in 1023 bytes; text moves on by the whole run.
        size_t length = plain < sizeof(chunk) - 1 ? plain : sizeof(chunk) - 1;
        memcpy(chunk, text, length);
        chunk[length] = '\0';
        WriteCodePage(TEXT_OUT, CP_ACP, chunk);
        text += plain;
        // With no further sign, the run just written was the end of the text.
        if (mark == NULL) {
            return;
        }
        // An unknown mark skips just its percent sign, and the letters after it go out as plain
        // text on the next turn. The 1 also keeps the loop moving forward.
        size_t skip = 1;
        for (const auto& option : OPTION_LINES) {
            size_t markLength = strlen(option.mark);
            if (!strncmp(text, option.mark, markLength)) {
                // The lines put in are not searched for marks again.
                WriteCodePage(TEXT_OUT, CP_ACP, option.lines);
                skip = markLength;
                break;
            }
        }
        text += skip;
    }
}

// Goes to stderr, so that it does not mix with what a command prints on stdout.
void PrintUsage(void) {
    PrintText(TEXT_ERR, "usage:\n");
    for (const CommandHelp& command : COMMANDS) {
        PrintText(TEXT_ERR, "  %s\n", command.synopsis);
    }
    PrintText(TEXT_ERR, "biohost help COMMAND explains one command.\n");
}

// Returns the exit status: 0 when help was printed, 2 for a name not in the table. NULL asks for
// every command and the settings home.
int Help(const char* name) {
    for (const CommandHelp& command : COMMANDS) {
        // With NULL no entry matches, and control reaches the full listing below.
        if (name != NULL && !strcmp(name, command.name)) {
            PrintText(TEXT_OUT, "usage: %s\n\n", command.synopsis);
            PrintCommandText(command.text);
            return 0;
        }
    }
    if (name != NULL) {
        // The comma drops whatever Fail returns and makes the status 2.
        return Fail("unknown command %s (see biohost help)", name), 2;
    }
    PrintText(TEXT_OUT, "biohost: runs the biorhythm plug-in as its image host does.\n\n");
    for (const CommandHelp& command : COMMANDS) {
        PrintText(TEXT_OUT, "%s\n", command.synopsis);
        PrintCommandText(command.text);
        PrintText(TEXT_OUT, "\n");
    }
    WriteCodePage(TEXT_OUT, CP_ACP, SETTINGS_HOME_HELP);
    return 0;
}

// The search starts after argv[1], the command itself. Any later argument counts, even one
// standing where an option's value is expected: render --out --help asks for help.
int AsksForHelp(int argc, char** argv) {
    for (int i = 2; i < argc; i++) {
        if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
            return 1;
        }
    }
    return 0;
}
