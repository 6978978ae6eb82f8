#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "chart/chart.h"
#include "dialogs/dialogs.h"
#include "settings/settings.h"
#include "test_support.h"

struct Date {
    int year, month, day;
};

static void SetDates(Date man, Date woman) {
    BioSettings.maleYear = man.year;
    BioSettings.maleMonth = man.month;
    BioSettings.maleDay = man.day;
    BioSettings.femaleYear = woman.year;
    BioSettings.femaleMonth = woman.month;
    BioSettings.femaleDay = woman.day;
}

struct ScoreCase {
    const char* name;
    Date man, woman;
    int physical, emotional;
};

/* Dates chosen for their remainder differences d (mod 23) and a (mod 28); the
   scores are those of the two score tables. */
static const ScoreCase SCORE_CASES[] = {
    {"d 0, a 0", {1960, 7, 3}, {1985, 3, 10}, 100, 100},
    {"d 1, a 1", {1960, 2, 15}, {1985, 3, 10}, 91, 93},
    {"d 7, a 2", {1960, 6, 3}, {1985, 3, 10}, 41, 86},
    {"d 11, a 13", {1961, 3, 25}, {1985, 3, 10}, 8, 10},
    {"d 12, a 14", {1960, 11, 6}, {1985, 3, 10}, 0, 3},
    {"d 13, a 15", {1960, 6, 20}, {1985, 3, 10}, 8, 10},
    {"d 22, a 0", {1988, 1, 10}, {1985, 3, 10}, 83, 100},
    {"d 10, a 27", {1986, 1, 4}, {1985, 3, 1}, 16, 93},
    {"d 3 (75), a 15", {1960, 1, 4}, {1985, 3, 10}, 75, 10},
    {"default dates", {1970, 7, 6}, {1996, 11, 16}, 41, 86},
    {"identical dates", {1985, 3, 10}, {1985, 3, 10}, 100, 100},
    {"identical widest dates", {3000, 4, 31}, {3000, 4, 31}, 100, 100},
    {"years 1 and 3000", {1, 1, 1}, {3000, 12, 31}, 91, 65},
    {"day 31 in 30-day months, years 1 and 3000", {1, 4, 31}, {3000, 6, 31}, 58, 100},
    {"day 31 in 30-day months, years 3000 and 1", {3000, 9, 31}, {1, 11, 31}, 8, 31},
};

TEST(PairScores, ScoreTablesThroughChosenDatesEitherWayRound) {
    for (const ScoreCase& row : SCORE_CASES) {
        SCOPED_TRACE(row.name);
        for (bool swapped : {false, true}) {
            SetDates(swapped ? row.woman : row.man, swapped ? row.man : row.woman);
            int physical = -1000, emotional = -1000;
            PairScores(nullptr, &physical, &emotional);
            EXPECT_EQ(physical, row.physical) << (swapped ? "swapped" : "as given");
            EXPECT_EQ(emotional, row.emotional) << (swapped ? "swapped" : "as given");
        }
    }
}

/* The target lies two years past the later birth year, so every date the
   editors allow is counted forwards over at least one whole year. */
TEST(PairScores, DefaultAndWidestDatesCountPositiveDays) {
    EXPECT_EQ(DaysFromBirth(1970, 7, 6, 1998, 12), 10376);
    EXPECT_EQ(DaysFromBirth(1996, 11, 16, 1998, 12), 746);
    const Date widest[] = {{1, 1, 1}, {1, 4, 31}, {3000, 12, 31}, {3000, 2, 31}};
    for (const Date& date : widest) {
        SCOPED_TRACE(std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
                     std::to_string(date.day));
        EXPECT_GT(DaysFromBirth(date.year, date.month, date.day, 3002, 12), 365);
    }
}

/* A year at the 32-bit limit (a damaged file) must not overflow the target year. */
TEST(PairScores, YearsAtTheLimitOfADamagedFileStillGiveScores) {
    SetDates({2147483647, 7, 6}, {-2147483647 - 1, 11, 16});
    int physical = -1000, emotional = -1000;
    PairScores(nullptr, &physical, &emotional);
    /* The target year is the larger year plus 2, wrapped to -2147483647; the
       scores follow from the two day counts to its December by the score rules,
       remainders taking the sign of the day count. */
    int target = -2147483647;
    int male = DaysFromBirth(2147483647, 7, 6, target, 12);
    int female = DaysFromBirth(-2147483647 - 1, 11, 16, target, 12);
    int d = abs(male % 23 - female % 23), a = abs(male % 28 - female % 28);
    SCOPED_TRACE("day counts " + std::to_string(male) + " and " + std::to_string(female));
    EXPECT_EQ(physical, d <= 11 ? (12 - d) * 200 / 24 : (d - 12) * 200 / 24);
    EXPECT_EQ(emotional, a <= 14 ? (2900 - 200 * a) / 29 : (200 * a - 2700) / 29);
}

/* ---- The result lines ------------------------------------------------------------------- */

/* The code page 932 bytes of a text. */
static std::vector<unsigned char> Cp932(const wchar_t* text) {
    char bytes[512];
    int length = WideCharToMultiByte(932, 0, text, -1, bytes, sizeof(bytes), nullptr, nullptr);
    return std::vector<unsigned char>(bytes, bytes + (length > 0 ? length - 1 : 0));
}

/* The line as formatted, up to its NUL; the rest of the buffer is poisoned first. */
static std::vector<unsigned char> Line(int which, int score) {
    char line[PAIR_LINE_BYTES];
    memset(line, 0x7f, sizeof(line));
    FormatPairLine(which, score, line);
    size_t length = strnlen(line, sizeof(line));
    EXPECT_LT(length, sizeof(line)) << "no NUL in the buffer";
    return std::vector<unsigned char>(line, line + length);
}

TEST(PairLine, EmotionalEightySixExactBytes) {
    const std::vector<unsigned char> expected = {
        0x8a, 0xb4, 0x8f, 0xee, 0x82, 0xcc, 0x91, 0x8a, 0x90, 0xab, /* 感情の相性 */
        '[',  ' ',  ' ',  '8',  '6',  ' ',  ']',  '%',  ' ',  '\t', /* [  86 ]% \t */
        0x8b, 0x43, 0x8e, 0x9d, 0x82, 0xaa, 0x92, 0xca, 0x82, 0xb6, 0x8d, 0x87, 0x82, 0xa4,
        /* 気持が通じ合う */
    };
    std::vector<unsigned char> line = Line(PAIR_EMOTIONAL, 86);
    EXPECT_EQ(Hex(line), Hex(expected));
    EXPECT_EQ(Hex(expected), Hex(Cp932(L"感情の相性[  86 ]% \t気持が通じ合う")));
}

struct LineCase {
    const char* name;
    int which, score;
    const wchar_t* text;
};

TEST(PairLine, CommentsByThresholdsAndScoreWidths) {
    const LineCase cases[] = {
        {"emotional 76", PAIR_EMOTIONAL, 76, L"感情の相性[  76 ]% \t気持が通じ合う"},
        {"emotional 75", PAIR_EMOTIONAL, 75, L"感情の相性[  75 ]% \tお互いの努力必要"},
        {"emotional 41", PAIR_EMOTIONAL, 41, L"感情の相性[  41 ]% \tお互いの努力必要"},
        {"emotional 40", PAIR_EMOTIONAL, 40, L"感情の相性[  40 ]% \tダメかも・・"},
        {"emotional 3", PAIR_EMOTIONAL, 3, L"感情の相性[   3 ]% \tダメかも・・"},
        {"physical 100", PAIR_PHYSICAL, 100, L"身体の相性[ 100 ]% \tムフフ☆"},
        {"physical 76", PAIR_PHYSICAL, 76, L"身体の相性[  76 ]% \tムフフ☆"},
        {"physical 75", PAIR_PHYSICAL, 75, L"身体の相性[  75 ]% \tまあまあ"},
        {"physical 41", PAIR_PHYSICAL, 41, L"身体の相性[  41 ]% \tまあまあ"},
        {"physical 40", PAIR_PHYSICAL, 40, L"身体の相性[  40 ]% \t体の相性も大事だけどね"},
        {"physical 0", PAIR_PHYSICAL, 0, L"身体の相性[   0 ]% \t体の相性も大事だけどね"},
        {"widest score", PAIR_PHYSICAL, -2147483647 - 1,
         L"身体の相性[ -2147483648 ]% \t体の相性も大事だけどね"},
        {"unknown line", 2, 100, L""},
        {"negative line", -1, 100, L""},
    };
    for (const LineCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Hex(Line(row.which, row.score)), Hex(Cp932(row.text)));
    }
}
