/* biohost compat: the compatibility dialog's scores and result lines on the
   command line, computed by the module's own score and line code. */
#include <windows.h>
#include <string.h>
#include <wchar.h>

#include <iterator>

#include "commands.h"
#include "../language.h"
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

/* What each of the module's comments means, by line kind and by the comment
   the module gives a high, a middle and a low score. */
static const int PAIR_SAMPLE_SCORES[] = {100, 50, 0};
static const int PAIR_MEANINGS[][std::size(PAIR_SAMPLE_SCORES)] = {
    {IDS_PAIR_EMOTIONAL_HIGH, IDS_PAIR_EMOTIONAL_MIDDLE, IDS_PAIR_EMOTIONAL_LOW},
    {IDS_PAIR_PHYSICAL_HIGH, IDS_PAIR_PHYSICAL_MIDDLE, IDS_PAIR_PHYSICAL_LOW},
};

/* The meaning of the comment the module wrote, found by comparing it with
   the module's comments for the sample scores; NULL for one it never
   writes. */
static const WCHAR* PairMeaning(int which, const char* comment) {
    for (size_t i = 0; i < std::size(PAIR_SAMPLE_SCORES); i++) {
        char line[PAIR_LINE_BYTES], sample[PAIR_LINE_BYTES];
        FormatPairLine(which, PAIR_SAMPLE_SCORES[i], line);
        PairComment(line, sample, sizeof(sample));
        if (strcmp(sample, comment) == 0) {
            return Text(PAIR_MEANINGS[which][i]);
        }
    }
    return NULL;
}

/* "emotional   86 of 100  COMMENT  (MEANING)" */
static void PrintScore(int which, int nameId, int score, const char* line) {
    char comment[PAIR_LINE_BYTES];
    PairComment(line, comment, sizeof(comment));
    Print(TEXT_OUT, Text(IDS_COMPAT_SCORE), Text(nameId), score);
    WriteCodePage(TEXT_OUT, PAIR_CODE_PAGE, comment);
    const WCHAR* meaning = PairMeaning(which, comment);
    if (meaning != NULL) {
        Print(TEXT_OUT, Text(IDS_COMPAT_MEANING), meaning);
    }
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
    PrintScore(PAIR_EMOTIONAL, IDS_COMPAT_EMOTIONAL, emotional, emotionalLine);
    PrintScore(PAIR_PHYSICAL, IDS_COMPAT_PHYSICAL, physical, physicalLine);
    return EXIT_DONE;
}
