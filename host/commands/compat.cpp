/* biohost compat: the compatibility dialog's scores and result lines on the
   command line, computed by the module's own score and line code. */
#include <windows.h>
#include <string.h>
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

/* The comment of a compatibility line: what follows its score's TAB, with no
   control characters; the module's bytes otherwise as they are. */
static void PairComment(const char* line, char* comment, size_t size) {
    const char* tab = strchr(line, '\t');
    const char* start = tab != NULL ? tab + 1 : line;
    size_t used = 0;
    for (const char* c = start; *c != '\0' && used + 1 < size; c++) {
        if ((unsigned char)*c >= 0x20 && *c != 0x7F) {
            comment[used++] = *c;
        }
    }
    while (used > 0 && comment[used - 1] == ' ') {
        used--;
    }
    comment[used] = '\0';
}

/* "emotional   86 of 100  COMMENT" */
static void PrintScore(const WCHAR* name, int score, const char* line) {
    char comment[PAIR_LINE_BYTES];
    PairComment(line, comment, sizeof(comment));
    Print(TEXT_OUT, L"%-10ls %3d of 100  ", name, score);
    WriteCodePage(TEXT_OUT, PAIR_CODE_PAGE, comment);
    Print(TEXT_OUT, L"\n");
}

static void PrintJsonComment(const char* line) {
    char comment[PAIR_LINE_BYTES];
    PairComment(line, comment, sizeof(comment));
    PrintJsonString(comment);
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
        Print(TEXT_OUT, L", \"comment\": ");
        PrintJsonComment(emotionalLine);
        Print(TEXT_OUT, L"},\n  \"physical\": {\"score\": %d, \"line\": ", physical);
        PrintJsonString(physicalLine);
        Print(TEXT_OUT, L", \"comment\": ");
        PrintJsonComment(physicalLine);
        Print(TEXT_OUT, L"},\n  \"scale\": 100\n}\n");
        return EXIT_DONE;
    }
    /* In the order the dialog shows them: the emotional line first. */
    PrintScore(L"emotional", emotional, emotionalLine);
    PrintScore(L"physical", physical, physicalLine);
    return EXIT_DONE;
}
