/* "biohost compat" against the module's own scores and result lines. */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "assertions.h"
#include "biohost_run.h"
#include "dialogs/dialogs.h"
#include "settings/settings.h"

// What one JSON answer held, indexed by line kind. A score of -1 means that none was read, and
// parsed turns true only once both kinds have a score and a line.
struct PairResult {
    bool parsed = false;
    int score[2] = {-1, -1}; /* PAIR_EMOTIONAL, PAIR_PHYSICAL */
    std::string line[2];     /* UTF-8 */
};

// Appends one UTF-16 unit as UTF-8: 0x6C17 becomes the three bytes E6 B0 97. The length 1 keeps
// the terminator out of the result, and a failed conversion appends nothing.
static void AppendUtf8(std::string* out, unsigned unit) {
    WCHAR wide[2] = {(WCHAR)unit, 0};
    char bytes[8];
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, 1, bytes, sizeof(bytes), nullptr, nullptr);
    out->append(bytes, (size_t)(n > 0 ? n : 0));
}

/* A JSON string starting at its opening quote, its escapes undone; the lines
   hold no characters beyond the basic plane. */
static std::string JsonString(const std::string& json, size_t at) {
    std::string text;
    // Stops at the first quote without a backslash. An escaped quote does not end the text,
    // because the branches below step past the backslash and take the character after it.
    for (size_t i = at + 1; i < json.size() && json[i] != '"'; i++) {
        if (json[i] != '\\') {
            text += json[i];
        } else if (json[++i] == 't') {
            text += '\t';
        } else if (json[i] == 'u') {
            AppendUtf8(&text, (unsigned)strtoul(json.substr(i + 1, 4).c_str(), nullptr, 16));
            // Moves to the last of the four hex digits; the loop's own step then goes past it.
            i += 4;
        } else {
            text += json[i];
        }
    }
    return text;
}

static PairResult ParseCompat(const std::string& json) {
    PairResult result;
    // In the order of the score and line arrays. The search is literal, so the spaces after the
    // colons are part of the format that biohost has to print.
    static const char* const KEYS[2] = {"\"emotional\": {\"score\": ",
                                        "\"physical\": {\"score\": "};
    for (int which = 0; which < 2; which++) {
        size_t at = json.find(KEYS[which]);
        if (at == std::string::npos) {
            return result;
        }
        // atoi stops at the first character after the digits, so the rest of the object does no
        // harm.
        result.score[which] = atoi(json.c_str() + at + strlen(KEYS[which]));
        // Searching from the key's position finds the line of the same object. From the start of
        // the text, the physical score would be given the emotional line.
        size_t line = json.find("\"line\": \"", at);
        if (line == std::string::npos) {
            return result;
        }
        // The opening quote is the ninth character of the searched text, so 8 leads to it, where
        // JsonString expects to begin.
        result.line[which] = JsonString(json, line + 8);
    }
    result.parsed = true;
    return result;
}

// Two dates as year, month, day, with the name that a failing case is reported under.
struct Pair {
    const char* name;
    int man[3], woman[3];
};

// Writes no leading zeros, so 6 July 1970 goes out as 1970-7-6, a form biohost has to accept as
// well.
static std::string Date(const int* date) {
    char text[32];
    snprintf(text, sizeof(text), "%d-%d-%d", date[0], date[1], date[2]);
    return text;
}

// Ends without a space, so callers add further options with a leading one, as in " --json".
static std::string CompatArguments(const Pair& p) {
    return "compat --man " + Date(p.man) + " --woman " + Date(p.woman);
}

/* What biohost prints is the module's own scoring, and known scores (emotional,
   physical) from a model of the module's day count. */
TEST(BiohostCompat, ScoresAndLinesAreTheModules) {
    // The known scores stand with emotional first, like the arrays in PairResult. The swapped pair
    // repeats the scores of the first, 86 and 41, since the order of the two dates must not
    // matter.
    static const struct {
        Pair pair;
        int known[2];
    } CASES[] = {
        {{"the dialog's default dates", {1970, 7, 6}, {1996, 11, 16}}, {86, 41}},
        {{"swapped", {1996, 11, 16}, {1970, 7, 6}}, {86, 41}},
        {{"identical", {1985, 2, 28}, {1985, 2, 28}}, {100, 100}},
        {{"a year apart", {2000, 1, 1}, {2001, 1, 1}}, {93, 75}},
        {{"far apart", {1, 1, 1}, {3000, 12, 31}}, {65, 91}},
        {{"a leap day", {2000, 2, 29}, {1990, 3, 3}}, {31, 41}},
    };
    for (const auto& c : CASES) {
        const Pair& p = c.pair;
        SCOPED_TRACE(p.name);
        BiohostRun run = RunBiohost(CompatArguments(p) + " --json");
        ASSERT_EQ(0u, run.exitCode) << run.err;
        PairResult result = ParseCompat(run.out);
        ASSERT_TRUE(result.parsed) << run.out;

        // biohost ran as a process of its own, so the module code linked into this test needs the
        // dates too. PairScores takes none as arguments; all six fields are set for each case, and
        // nothing remains from the one before.
        BioSettings.maleYear = p.man[0];
        BioSettings.maleMonth = p.man[1];
        BioSettings.maleDay = p.man[2];
        BioSettings.femaleYear = p.woman[0];
        BioSettings.femaleMonth = p.woman[1];
        BioSettings.femaleDay = p.woman[2];
        int score[2] = {-1, -1};
        // The physical score's pointer comes first here, the reverse of the array order, so the
        // elements are picked by their constants.
        PairScores(nullptr, &score[PAIR_PHYSICAL], &score[PAIR_EMOTIONAL]);
        for (int which = 0; which < 2; which++) {
            char line[PAIR_LINE_BYTES];
            FormatPairLine(which, score[which], line);
            // The fixed number would reveal a change made to the module and biohost alike, which
            // the comparison with the module's score below could not.
            EXPECT_EQ(c.known[which], result.score[which]) << "line " << which;
            EXPECT_EQ(score[which], result.score[which]) << "line " << which;
            // The module formats its line in code page 932 while the JSON is UTF-8, so the line is
            // converted before comparing.
            EXPECT_EQ(Utf8FromCodePage(932, line), result.line[which]) << "line " << which;
        }
    }
}

/* Every comment of each line kind, with its meaning in the language asked
   for; the thresholds' edge (75 is not above 75) included. */
TEST(BiohostCompat, PrintsEachScoreOnceWithItsScaleTheCommentAndItsMeaning) {
    // The Japanese comment is the same in both languages; the label, the scale and the meaning in
    // brackets change. Scores are aligned to the right, so 8, 86 and 100 end in the same column.
    // Around the upper threshold, an emotional 86 gets the best comment and 72 the middle one,
    // while a physical 75 still gets the middle one.
    const struct {
        Pair pair;
        const char* english;
        const char* korean;
    } cases[] = {
        {{"the dialog's default dates", {1970, 7, 6}, {1996, 11, 16}},
         "emotional   86 of 100  気持が通じ合う  (your feelings get through to each other)\n"
         "physical    41 of 100  まあまあ  (so-so)\n",
         "감성          86/100점  気持が通じ合う  (마음이 서로 통한다)\n"
         "신체          41/100점  まあまあ  (그럭저럭)\n"},
        {{"identical", {1985, 2, 28}, {1985, 2, 28}},
         "emotional  100 of 100  気持が通じ合う  (your feelings get through to each other)\n"
         "physical   100 of 100  ムフフ☆  (tee-hee ☆)\n",
         "감성         100/100점  気持が通じ合う  (마음이 서로 통한다)\n"
         "신체         100/100점  ムフフ☆  (우후후☆)\n"},
        {{"a week apart", {1970, 7, 6}, {1970, 7, 13}},
         "emotional   51 of 100  お互いの努力必要  (you both need to make an effort)\n"
         "physical    33 of 100  体の相性も大事だけどね  (physical compatibility matters too, "
         "though)\n",
         "감성          51/100점  お互いの努力必要  (서로의 노력이 필요하다)\n"
         "신체          33/100점  体の相性も大事だけどね  (몸의 궁합도 중요하지만 말이야)\n"},
        {{"ten days apart", {1970, 7, 6}, {1970, 7, 16}},
         "emotional   31 of 100  ダメかも・・  (maybe it won't work...)\n"
         "physical     8 of 100  体の相性も大事だけどね  (physical compatibility matters too, "
         "though)\n",
         "감성          31/100점  ダメかも・・  (안 될지도 몰라…)\n"
         "신체           8/100점  体の相性も大事だけどね  (몸의 궁합도 중요하지만 말이야)\n"},
        {{"physical 75, not above 75", {1970, 7, 6}, {1970, 8, 1}},
         "emotional   86 of 100  気持が通じ合う  (your feelings get through to each other)\n"
         "physical    75 of 100  まあまあ  (so-so)\n",
         "감성          86/100점  気持が通じ合う  (마음이 서로 통한다)\n"
         "신체          75/100점  まあまあ  (그럭저럭)\n"},
        {{"emotional 72, not above 75", {1970, 7, 6}, {1970, 7, 10}},
         "emotional   72 of 100  お互いの努力必要  (you both need to make an effort)\n"
         "physical    66 of 100  まあまあ  (so-so)\n",
         "감성          72/100점  お互いの努力必要  (서로의 노력이 필요하다)\n"
         "신체          66/100점  まあまあ  (그럭저럭)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pair.name);
        BiohostRun run = RunBiohost(CompatArguments(c.pair));
        EXPECT_EQ(0u, run.exitCode) << run.err;
        // The whole output is compared, so spacing, line order and line ends count, and so does
        // anything printed besides the two lines.
        EXPECT_EQ(c.english, run.out);
        // Without --lang the run above has to answer in English; the same pair is now asked for in
        // Korean.
        run = RunBiohost(CompatArguments(c.pair) + " --lang ko");
        EXPECT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ(c.korean, run.out);
    }
}

TEST(BiohostCompat, MistakesGiveOneLineAndNoScores) {
    // With both dates absent the message has to name --man. Year 3001 is one past the range, as
    // the far apart pair above is scored with 3000-12-31. In the missing value row, --woman ends
    // the command, so nothing follows that could be taken for its date.
    const struct {
        const char* name;
        const char* arguments;
        const char* mentions;
    } cases[] = {
        {"no dates", "compat", "--man"},
        {"no woman", "compat --man 1970-7-6", "--woman"},
        {"no man", "compat --woman 1970-7-6 --json", "--man"},
        {"month 13", "compat --man 1970-13-6 --woman 1996-11-16", "YYYY-MM-DD"},
        {"year 3001", "compat --man 1970-7-6 --woman 3001-11-16", "YYYY-MM-DD"},
        {"missing value", "compat --man 1970-7-6 --woman", "needs a value"},
        {"unknown option", "compat --man 1970-7-6 --woman 1996-11-16 --wife 1", "--wife"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BiohostRun run = RunBiohost(c.arguments);
        // The two streams are kept apart by default, so the check can tell the error line from
        // ordinary output.
        EXPECT_TRUE(OneLineMistake(run.exitCode, run.out, run.err, c.mentions));
    }
}
