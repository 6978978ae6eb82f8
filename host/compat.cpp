/* biohost compat: the compatibility dialog's scores and result lines on the
   command line, computed by the module's own score and line code. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "host.h"
#include "text_out.h"
#include "../dialogs/dialogs.h"
#include "../settings/settings.h"

/* A JSON string of code page 932 text, in ASCII alone (other characters as
   \u escapes), so that it reads the same in any encoding. */
static void PrintJsonString(const char* line) {
    WCHAR wide[PAIR_LINE_BYTES];
    int units = PairLineWide(line, wide);
    char escaped[PAIR_LINE_BYTES * 6 + 3];
    size_t used = 0;
    escaped[used++] = '"';
    // units counts the closing zero, which the test on i + 1 leaves out. The 8 bytes kept free
    // hold one six-byte escape, the last quote and the zero.
    for (int i = 0; i + 1 < units && used + 8 < sizeof(escaped); i++) {
        WCHAR c = wide[i];
        if (c == L'"' || c == L'\\') {
            escaped[used++] = '\\';
            escaped[used++] = (char)c;
        } else if (c == L'\t') {
            escaped[used++] = '\\';
            escaped[used++] = 't';
        } else if (c >= 0x20 && c < 0x7F) {
            escaped[used++] = (char)c;
        } else {
            used +=
                (size_t)snprintf(escaped + used, sizeof(escaped) - used, "\\u%04x", (unsigned)c);
        }
    }
    escaped[used++] = '"';
    escaped[used] = '\0';
    PrintText(TEXT_OUT, "%s", escaped);
}

// Returns the exit status: 0 once the result is printed, 2 for a command line it cannot use. The
// dates pass through BioSettings in memory, and nothing is saved here.
int Compat(int argc, char** argv) {
    int man[3], woman[3];
    int hasMan = 0, hasWoman = 0, json = 0;
    for (int i = 2; i < argc; i++) {
        const char* name = argv[i];
        if (!strcmp(name, "--json")) {
            json = 1;
            continue;
        }
        static const char* const names[] = {"--man", "--woman", NULL};
        const char* value = OptionValue(argc, argv, &i, names);
        if (value == NULL) {
            return 2;
        }
        int isMan = !strcmp(name, "--man");
        // A repeated option overwrites the earlier date, so the last one counts.
        if (!ReadDateOption(name, value, isMan ? man : woman)) {
            return 2;
        }
        if (isMan) {
            hasMan = 1;
        } else {
            hasWoman = 1;
        }
    }
    // man and woman hold no values until their options have been read, so neither may be used
    // before this test.
    if (!hasMan || !hasWoman) {
        Fail("compat needs both --man YYYY-MM-DD and --woman YYYY-MM-DD");
        return 2;
    }
    // PairScores is handed no dates, so they have to be in BioSettings before the call.
    BioSettings.maleYear = man[0];
    BioSettings.maleMonth = man[1];
    BioSettings.maleDay = man[2];
    BioSettings.femaleYear = woman[0];
    BioSettings.femaleMonth = woman[1];
    BioSettings.femaleDay = woman[2];
    int physical = 0, emotional = 0;
    PairScores(NULL, &physical, &emotional);
    char emotionalLine[PAIR_LINE_BYTES], physicalLine[PAIR_LINE_BYTES];
    FormatPairLine(PAIR_EMOTIONAL, emotional, emotionalLine);
    FormatPairLine(PAIR_PHYSICAL, physical, physicalLine);
    if (json) {
        PrintText(TEXT_OUT,
                  "{\n  \"man\": \"%04d-%02d-%02d\",\n  \"woman\": \"%04d-%02d-%02d\",\n"
                  "  \"emotional\": {\"score\": %d, \"line\": ",
                  man[0], man[1], man[2], woman[0], woman[1], woman[2], emotional);
        // PrintJsonString writes the quotes itself; the pieces before and after it supply the rest
        // of the object.
        PrintJsonString(emotionalLine);
        PrintText(TEXT_OUT, "},\n  \"physical\": {\"score\": %d, \"line\": ", physical);
        PrintJsonString(physicalLine);
        PrintText(TEXT_OUT, "}\n}\n");
        return 0;
    }
    /* In the order the dialog shows them: the emotional line first. */
    PrintText(TEXT_OUT, "emotional %3d  ", emotional);
    WriteCodePage(TEXT_OUT, PAIR_CODE_PAGE, emotionalLine);
    PrintText(TEXT_OUT, "\nphysical  %3d  ", physical);
    WriteCodePage(TEXT_OUT, PAIR_CODE_PAGE, physicalLine);
    PrintText(TEXT_OUT, "\n");
    return 0;
}
