/* biohost compat: the compatibility dialog's scores and result lines on the
   command line, computed by the module's own score and line code. */
#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "commands.h"
#include "../text_out.h"
#include "../../dialogs/dialogs.h"
#include "../../settings/settings.h"

/* A JSON string of code page 932 text, in ASCII alone (other characters as
   \u escapes), so that it reads the same in any encoding. */
static void PrintJsonString(const char* line) {
    WCHAR wide[PAIR_LINE_BYTES];
    int units = PairLineWide(line, wide);
    WCHAR escaped[PAIR_LINE_BYTES * 6 + 3];
    size_t used = 0;
    Append(escaped, std::size(escaped), &used, L"\"");
    for (int i = 0; i + 1 < units; i++) {
        WCHAR c = wide[i];
        if (c == L'"' || c == L'\\') {
            Append(escaped, std::size(escaped), &used, L"\\%lc", c);
        } else if (c == L'\t') {
            Append(escaped, std::size(escaped), &used, L"\\t");
        } else if (c >= 0x20 && c < 0x7F) {
            Append(escaped, std::size(escaped), &used, L"%lc", c);
        } else {
            Append(escaped, std::size(escaped), &used, L"\\u%04x", (unsigned)c);
        }
    }
    Append(escaped, std::size(escaped), &used, L"\"");
    Print(TEXT_OUT, L"%ls", escaped);
}

int RunCompat(const Arguments* arguments) {
    const int* man = arguments->option[OPT_MAN].number;
    const int* woman = arguments->option[OPT_WOMAN].number;
    int json = arguments->option[OPT_JSON].given;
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
        Print(TEXT_OUT,
              L"{\n  \"man\": \"%04d-%02d-%02d\",\n  \"woman\": \"%04d-%02d-%02d\",\n"
              L"  \"emotional\": {\"score\": %d, \"line\": ",
              man[0], man[1], man[2], woman[0], woman[1], woman[2], emotional);
        PrintJsonString(emotionalLine);
        Print(TEXT_OUT, L"},\n  \"physical\": {\"score\": %d, \"line\": ", physical);
        PrintJsonString(physicalLine);
        Print(TEXT_OUT, L"}\n}\n");
        return EXIT_DONE;
    }
    /* In the order the dialog shows them: the emotional line first. */
    Print(TEXT_OUT, L"emotional %3d  ", emotional);
    WriteCodePage(TEXT_OUT, PAIR_CODE_PAGE, emotionalLine);
    Print(TEXT_OUT, L"\nphysical  %3d  ", physical);
    WriteCodePage(TEXT_OUT, PAIR_CODE_PAGE, physicalLine);
    Print(TEXT_OUT, L"\n");
    return EXIT_DONE;
}
