#ifndef BIOHOST_COMMAND_LINE_H
#define BIOHOST_COMMAND_LINE_H

#include <windows.h>

/* Every option biohost knows, each parsed one way wherever a command takes
   it: its name, the kind of value and its range, and the slot it goes into. */
enum OptionId {
    OPT_OUT,
    OPT_SIZE,
    OPT_BIRTH,
    OPT_MONTH,
    OPT_BACKGROUND,
    OPT_SETTINGS_DIR,
    OPT_DLL,
    OPT_JSON,
    OPT_CSV,
    OPT_PLOT,
    OPT_MAN,
    OPT_WOMAN,
    OPT_DATE,
    OPT_FROM,
    OPT_DAYS,
    OPT_ICS,
    OPT_MONTHS,
    OPT_SIZES,
    OPTION_COUNT
};

enum ValueKind {
    VALUE_NONE,        /* a flag */
    VALUE_PATH,        /* a file or folder name, kept as given */
    VALUE_DATE,        /* YYYY-MM-DD, a real calendar date of the years the module takes */
    VALUE_MONTH,       /* YYYY-MM */
    VALUE_SIZE,        /* WxH */
    VALUE_COLOUR,      /* R,G,B */
    VALUE_DAYS,        /* a number of days, 1 to MAX_SPAN_DAYS */
    VALUE_MONTH_RANGE, /* YYYY-MM..YYYY-MM, the first not after the last */
    VALUE_SIZE_LIST,   /* WxH[,WxH...], at most MAX_SIZES */
};

/* Images biohost makes: the default size and the longest side. */
enum { DEFAULT_IMAGE_WIDTH = 600, DEFAULT_IMAGE_HEIGHT = 400, MAX_IMAGE_SIDE = 20000 };
/* The longest span of days a report covers (ten years), and the most sizes
   one render takes. */
enum { MAX_SPAN_DAYS = 3660, MAX_SIZES = 16 };

/* Options of one exclusive group: at most one of them on a command line. */
enum OptionGroup { GROUP_NONE, GROUP_REPORT_FORM, GROUP_MONTHS, GROUP_SIZES, GROUP_COUNT };

struct KnownOption {
    const WCHAR* name;
    ValueKind kind;
    const WCHAR* valueName; /* in usage and help: "YYYY-MM-DD" */
    int help;               /* a string id; the text may span lines */
    OptionGroup group;
};
extern const KnownOption OPTIONS[OPTION_COUNT];

/* An option as one command takes it. */
struct CommandOption {
    OptionId id;
    int required;
    int help; /* a string id, or 0 for the option's own text */
};

struct OptionValue {
    int given;
    const WCHAR* text; /* as given on the command line */
    int number[4];     /* date, month, size, colour or month range fields; days */
};

enum { MAX_POSITIONAL = 1 };

struct Arguments {
    OptionValue option[OPTION_COUNT];
    const WCHAR* positional[MAX_POSITIONAL];
    int positionalCount;
};

/* The command line of one command: arguments[0..count) after the command's
   name, for the options it takes and up to maxPositional other arguments.
   Both "--name value" and "--name=value" are read. Says what is wrong (an
   unknown option, a missing value, one given twice, two of one group, a
   value out of its range, a required option missing) in one line and
   returns 0. */
int ParseArguments(const WCHAR* command, const CommandOption* options, int optionCount,
                   int maxPositional, int count, WCHAR** arguments, Arguments* parsed);

/* Whether --help or -h is among the arguments. */
int AsksForHelp(int count, WCHAR** arguments);

/* The sizes of a VALUE_SIZE_LIST value already checked by ParseArguments:
   widths and heights into sizes[2 * i], sizes[2 * i + 1]; their count. */
int SizeListSizes(const WCHAR* text, int* sizes, int maxSizes);

/* "--size WxH", the option with its value's name, for usage and help. */
void OptionWithValue(OptionId id, WCHAR* text, size_t size);

#endif
