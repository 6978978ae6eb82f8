/* biohost in Korean and in English: each command's help and mistakes in the
   language asked for with --lang or BIOHOST_LANG, and machine-readable output
   that stays the same bytes in both. */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "assertions.h"
#include "biohost_run.h"
#include "test_support.h"

static std::string FirstLine(const std::string& text) {
    // With no newline in the text, find returns npos and the whole text comes back, so a one-line
    // output needs no special case.
    return text.substr(0, text.find('\n'));
}

/* The help's option lines, cut before their texts: "  --out FILE". */
static std::string OptionColumn(const std::string& help) {
    std::string column;
    size_t at = 0;
    while (at < help.size()) {
        // The last line may lack its newline. End is then npos, and the line runs to the end of
        // the help.
        size_t end = help.find('\n', at);
        std::string line = help.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Searching backwards from position 0 can match only at the very start of the line, so
        // this is a starts-with test. Usage lines and prose that mention an option further in are
        // passed over.
        if (line.rfind("  --", 0) == 0) {
            // The cut is 24 bytes, not 24 characters. Option names and value words are ASCII, so
            // both languages give the same bytes as long as the translated text starts at byte 24
            // or later. A shorter line is taken whole.
            column += line.substr(0, 24) + "\n";
        }
        // Without the npos case, end + 1 would wrap round to 0 and the loop would start again from
        // the top for ever.
        at = end == std::string::npos ? help.size() : end + 1;
    }
    return column;
}

// Three runs for each row put --lang in different places and in both spellings: after the command,
// before it, and as --lang=ko. The English and Korean helps are then compared by the parts that
// must not be translated, and each is searched for the start of its own description.
TEST(BiohostLanguage, EachCommandsHelpInBothLanguages) {
    const struct {
        const char* command;
        const char* english; /* the start of what it does */
        const char* korean;
    } cases[] = {
        {"render", "Renders the chart of the saved settings",
         "저장된 설정의 그래프를 플러그인으로"},
        {"set", "Writes the options given into the saved settings",
         "주어진 옵션을 설정 대화 상자처럼"},
        {"options", "Opens the plug-in's settings dialog", "플러그인의 설정 대화 상자를 열고"},
        {"view", "Opens a window that shows the chart", "저장된 설정의 그래프를 이미지 호스트처럼"},
        {"today", "Prints one day's reading", "하루의 리듬을 몇 줄로"},
        {"info", "Prints the month's numbers", "그래프가 그리는 그 달의 수치를"},
        {"compat", "Prints the compatibility dialog's two scores",
         "두 생일에 대해 궁합 대화 상자의"},
        {"title", "Prints the plug-in's title", "호스트가 받는 그대로 플러그인의 제목을"},
        {"--version", "Prints biohost's version and the plug-in's", "biohost와 플러그인의 버전을"},
        {"help", "Explains every command, or one", "모든 명령이나 명령 하나를 설명합니다"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        BiohostRun english = RunBiohost(std::string("help ") + c.command + " --lang en");
        BiohostRun korean = RunBiohost(std::string("--lang ko help ") + c.command);
        BiohostRun asked = RunBiohost(std::string(c.command) + " --help --lang=ko");
        // A failed ASSERT leaves the whole test, so the rows after it are not run. The EXPECT
        // checks below let the loop go on.
        ASSERT_EQ(0u, english.exitCode) << english.err;
        ASSERT_EQ(0u, korean.exitCode) << korean.err;
        EXPECT_EQ(korean.out, asked.out) << "COMMAND --help is help COMMAND";
        // These are arrays, not pointers, because std::size needs the length in bytes, with the
        // closing null counted. "usage: " has size 8, so 7 bytes are skipped. "사용법: " in UTF-8 is
        // 3 x 3 + 2 = 11 bytes, so its size is 12.
        static const char ENGLISH_USAGE[] = "usage: ", KOREAN_USAGE[] = "사용법: ";
        std::string synopsis = "biohost " + std::string(c.command);
        ASSERT_EQ(0u, english.out.rfind(ENGLISH_USAGE + synopsis, 0)) << english.out;
        ASSERT_EQ(0u, korean.out.rfind(KOREAN_USAGE + synopsis, 0)) << korean.out;
        /* The synopsis and the options are the same words in both. */
        EXPECT_EQ(FirstLine(english.out).substr(std::size(ENGLISH_USAGE) - 1),
                  FirstLine(korean.out).substr(std::size(KOREAN_USAGE) - 1));
        // An option added, renamed or reordered in one language alone shows up here, whatever its
        // description says.
        EXPECT_EQ(OptionColumn(english.out), OptionColumn(korean.out));
        // The two newlines require the description to open a paragraph after a blank line. Finding
        // the words somewhere inside another sentence is not enough.
        EXPECT_NE(std::string::npos, english.out.find(std::string("\n\n") + c.english));
        EXPECT_NE(std::string::npos, korean.out.find(std::string("\n\n") + c.korean)) << korean.out;
        EXPECT_EQ("", korean.err);
    }
}

// Each row is one wrong command line with the words its message must have in either language. Some
// rows give just a piece of the message: "--size 10: expected WxH" stops before the range that the
// 0x5 row spells out. A changed message has to be changed in both columns.
TEST(BiohostLanguage, TwoMistakesOfEachCommandInBothLanguages) {
    const struct {
        const char* arguments;
        const char* english;
        const char* korean;
    } cases[] = {
        {"render", "render needs --out FILE", "render에는 --out FILE이(가) 필요합니다"},
        {"render --out x.png --size 0x5", "--size 0x5: expected WxH with W and H from 1 to 20000",
         "--size 0x5: WxH 형식이어야 합니다 (W와 H는 1~20000)"},
        {"set", "set needs --birth, --month or --background",
         "set에는 --birth, --month 또는 --background가 필요합니다"},
        {"set --birth 1985-02-30", "there is no such day: 1985-02 has 28 days",
         "그런 날은 없습니다: 1985-02은(는) 28일까지입니다"},
        {"options --bogus", "unknown option --bogus (see biohost help options)",
         "알 수 없는 옵션 --bogus (biohost help options 참고)"},
        {"options --dll", "option --dll needs a value", "--dll 옵션에는 값이 필요합니다"},
        {"view --size 10", "--size 10: expected WxH", "--size 10: WxH 형식이어야 합니다"},
        {"view extra", "unexpected argument extra (see biohost help view)",
         "예상하지 못한 인수 extra (biohost help view 참고)"},
        {"today --date 2027-13-01", "--date 2027-13-01: expected YYYY-MM-DD with year 1 to 3000",
         "--date 2027-13-01: YYYY-MM-DD 형식이어야 합니다 (연도 1~3000"},
        {"today --json --json", "option --json is given twice", "--json 옵션이 두 번 주어졌습니다"},
        {"render --out chart.gif", "output file chart.gif: the name must end in .bmp or .png",
         "출력 파일 chart.gif: 이름이 .bmp나 .png로 끝나야 합니다"},
        {"render --out chart.png --sizes 10x10,20x20",
         "--out chart.png: more than one size needs {size} in the name",
         "--out chart.png: 여러 크기를 그리려면 이름에 {size}이(가) 있어야 합니다"},
        {"render --out {size}.png --sizes 10x10,10x10", "--sizes 10x10,10x10: 10x10 is given twice",
         "--sizes 10x10,10x10: 10x10이(가) 두 번 주어졌습니다"},
        {"info --days 5", "--days needs --from YYYY-MM-DD (the span's first day)",
         "--days에는 --from YYYY-MM-DD(기간의 첫날)가 필요합니다"},
        {"info --from 2026-01-01 --month 2026-01",
         "--from and --month: choose the month or a span of days",
         "--from과 --month: 달과 기간 중 하나만 고르십시오"},
        {"info --json --csv", "--json and --csv: choose one report form",
         "--json와(과) --csv: 보고서 형식은 하나만 고르십시오"},
        {"info --days 0", "--days 0: expected a number of days from 1 to 3660",
         "--days 0: 1~3660의 일수여야 합니다"},
        {"compat --man 1970-7-6", "compat needs --woman YYYY-MM-DD",
         "compat에는 --woman YYYY-MM-DD이(가) 필요합니다"},
        {"compat --man 85-1-1 --woman 1990-1-1", "write the year in full (85 is the year 85",
         "연도를 네 자리로 쓰십시오 (85은(는) 85년입니다"},
        {"title --dll C:\\windows", "windows: it is a folder",
         "windows을(를) 불러올 수 없습니다: 폴더입니다"},
        {"title --json", "unknown option --json (see biohost help title)",
         "알 수 없는 옵션 --json (biohost help title 참고)"},
        {"--version --dll", "option --dll needs a value", "--dll 옵션에는 값이 필요합니다"},
        {"--version extra", "unexpected argument extra (see biohost help --version)",
         "예상하지 못한 인수 extra (biohost help --version 참고)"},
        {"help nosuch", "unknown command nosuch (see biohost help)",
         "알 수 없는 명령 nosuch (biohost help 참고)"},
        {"help render info", "unexpected argument info (see biohost help help)",
         "예상하지 못한 인수 info (biohost help help 참고)"},
        {"nosuch", "unknown command nosuch (see biohost help)",
         "알 수 없는 명령 nosuch (biohost help 참고)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Here --lang en follows the arguments, so "options --dll" becomes "options --dll --lang
        // en". The next option must not be taken as the missing value of --dll. In the Korean run
        // below --dll is the last word on the line, which covers the other way a value can be
        // missing.
        BiohostRun english = RunBiohost(std::string(c.arguments) + " --lang en");
        EXPECT_TRUE(OneLineMistake(english.exitCode, english.out, english.err, c.english));
        /* --lang comes anywhere on the line, before the command too. */
        BiohostRun korean = RunBiohost(std::string("--lang ko ") + c.arguments);
        EXPECT_TRUE(OneLineMistake(korean.exitCode, korean.out, korean.err, c.korean));
        // The language may change the words but not the exit code, which scripts depend on.
        EXPECT_EQ(english.exitCode, korean.exitCode);
    }
}

/* BIOHOST_LANG for as long as the object lives. */
struct BiohostLang {
    explicit BiohostLang(const char* value) {
        // This changes the environment of the test process itself, which a child process inherits
        // by default. The object must therefore exist before biohost is started.
        SetEnvironmentVariableA("BIOHOST_LANG", value);
    }
    ~BiohostLang() {
        // Puts back "en", the value main sets before the tests run, not the value found on
        // construction. Objects must not be nested: the inner one would leave "en" behind while
        // the outer one is still alive.
        SetEnvironmentVariableA("BIOHOST_LANG", "en");
    }
};

// The message about --lang has to pick a language itself. A refused value leaves the one from the
// environment, which is English here. In "--lang=ko --lang" the first option has already chosen
// Korean when the second turns out to lack its value, so that message is Korean.
TEST(BiohostLanguage, MistakesOfLangItself) {
    const struct {
        const char* arguments;
        const char* mentions;
    } cases[] = {
        {"--lang", "option --lang needs a value (ko or en)"},
        {"--lang=ko --lang", "--lang 옵션에는 값(ko 또는 en)이 필요합니다"},
        {"info --lang ja", "--lang ja: expected ko or en"},
        {"info --lang=", "--lang : expected ko or en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Nothing is appended to the arguments here, because another --lang would change the very
        // mistake being tested.
        BiohostRun run = RunBiohost(c.arguments);
        EXPECT_EQ(2u, run.exitCode);
        EXPECT_TRUE(OneLineMistake(run.exitCode, run.out, run.err, c.mentions));
    }
}

TEST(BiohostLanguage, BiohostLangChoosesAndLangOverridesIt) {
    {
        // The inner block ends this object's life, and so its setting, before the next block sets
        // another value.
        BiohostLang korean("ko");
        // With no command at all biohost prints its usage to the error stream and exits with 2.
        // Without --lang, only the environment can have made it Korean.
        BiohostRun run = RunBiohost("");
        EXPECT_EQ(2u, run.exitCode);
        EXPECT_EQ(0u, run.err.rfind("사용법:\n", 0)) << run.err;
        EXPECT_EQ(0u, RunBiohost("--lang en").err.rfind("usage:\n", 0));
        // The exit code and the empty output are given as constants, so this line tests the error
        // text alone. A refused --lang value falls back to BIOHOST_LANG, hence the Korean message.
        EXPECT_TRUE(OneLineMistake(2, "", RunBiohost("info --lang ja").err,
                                   "--lang ja: ko 또는 en이어야 합니다"));
    }
    {
        // An unknown language in the environment is not a mistake like an unknown --lang: the
        // command still runs and exits with 0, and the error stream names the setting.
        BiohostLang unknown("fr");
        BiohostRun run = RunBiohost("help title");
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_NE(std::string::npos, run.err.find("BIOHOST_LANG=fr")) << run.err;
        EXPECT_EQ(0u, RunBiohost("help title --lang ko").out.rfind("사용법:", 0));
    }
}

TEST(BiohostLanguage, MachineReadableOutputIsTheSameInBothLanguages) {
    TempDir dir;
    // The path ends in a backslash, which is dropped: in front of the closing quote it would
    // escape the quote, and the options after it would become part of the folder name.
    std::string settings = "--settings-dir \"" + dir.path.substr(0, dir.path.size() - 1) + "\"";
    // Besides plain reports the rows take in unusual dates: a pair with the same birthday, a birth
    // later than the day read, and a day just after a 29 February.
    const char* const commands[] = {
        "info --json --month 2026-01 --birth 1985-02-28",
        "info --csv --from 2026-01-20 --days 20 --birth 1985-02-28",
        "info --json --from 2026-01-20 --days 20 --birth 1985-02-28",
        "compat --json --man 1970-07-06 --woman 1996-11-16",
        "compat --json --man 1985-02-28 --woman 1985-02-28",
        "title",
        "today --json --date 2026-01-06 --birth 2030-02-28",
        "today --json --date 2028-03-01 --birth 1980-01-01",
    };
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        std::string arguments = command;
        // Only info and today are given the empty settings folder, which keeps the settings of the
        // user who runs the tests out of the result. The compat and title rows are run as they
        // stand.
        if (arguments.rfind("info", 0) == 0 || arguments.rfind("today", 0) == 0) {
            arguments += " " + settings;
        }
        BiohostRun english = RunBiohost(arguments + " --lang en");
        BiohostRun korean = RunBiohost(arguments + " --lang ko");
        ASSERT_EQ(0u, english.exitCode) << english.err;
        ASSERT_EQ(0u, korean.exitCode) << korean.err;
        // Two empty outputs would compare equal, so the output must first be shown to hold
        // something.
        EXPECT_FALSE(english.out.empty());
        // Only the output stream is compared. Warnings go to the error stream in the language
        // asked for, as the last check in ReportsInKorean shows.
        EXPECT_EQ(english.out, korean.out);
    }
}

/* The calendar file is data for another program: the same bytes in both
   languages but for the moment it was made. */
static std::string WithoutStamp(const std::vector<unsigned char>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    // After the erase, at stands on the carriage return that ended the stamp, so going on from at
    // + 1 skips no other stamp.
    for (size_t at = text.find("DTSTAMP:"); at != std::string::npos;
         at = text.find("DTSTAMP:", at + 1)) {
        // "DTSTAMP:20260101T000000Z\r\n" becomes "\r\n". The line end stays, so a file with one
        // stamp fewer still compares as different. If no carriage return follows, the count is
        // huge and erase stops at the end of the text.
        text.erase(at, text.find('\r', at) - at);
    }
    return text;
}

TEST(BiohostLanguage, CalendarFileIsTheSameInBothLanguages) {
    TempDir dir;
    std::string settings = " --settings-dir \"" + dir.path.substr(0, dir.path.size() - 1) + "\"";
    // The two reports give four events and one, because English changes the noun ("4 events", "1
    // event") while Korean keeps the same words for both.
    const struct {
        const char* report;
        const char* englishLine;
        const char* koreanLine;
    } cases[] = {
        {"--month 2026-01 --birth 1985-02-28", "(4 events)\n", "(일정 4개)\n"},
        {"--from 2026-01-08 --days 1 --birth 1985-02-28", "(1 event)\n", "(일정 1개)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        // Two names, so that the second run does not overwrite the file the first one is to be
        // compared with.
        std::string english = dir.File("en.ics"), korean = dir.File("ko.ics");
        BiohostRun englishRun = RunBiohost(std::string("info ") + c.report + settings +
                                           " --ics \"" + english + "\" --lang en");
        BiohostRun koreanRun = RunBiohost(std::string("info ") + c.report + settings + " --ics \"" +
                                          korean + "\" --lang ko");
        ASSERT_EQ(0u, englishRun.exitCode) << englishRun.err;
        ASSERT_EQ(0u, koreanRun.exitCode) << koreanRun.err;
        EXPECT_NE(std::string::npos, englishRun.out.find("wrote ")) << englishRun.out;
        EXPECT_NE(std::string::npos, englishRun.out.find(c.englishLine)) << englishRun.out;
        EXPECT_NE(std::string::npos, koreanRun.out.find("을(를) 썼습니다 (일정 ")) << koreanRun.out;
        EXPECT_NE(std::string::npos, koreanRun.out.find(c.koreanLine)) << koreanRun.out;
        std::string englishBytes = WithoutStamp(ReadFileBytes(english));
        // Equal files could both be without events. These two checks make sure that there is an
        // event, and a summary whose text then has to match in both languages.
        EXPECT_NE(std::string::npos, englishBytes.find("BEGIN:VEVENT"));
        EXPECT_NE(std::string::npos, englishBytes.find("SUMMARY:"));
        EXPECT_EQ(englishBytes, WithoutStamp(ReadFileBytes(korean)));
    }
}

/* The first lines of the reports a person reads, in Korean: the words and
   the columns the rows keep (each Hangul syllable two columns wide). */
TEST(BiohostLanguage, ReportsInKorean) {
    TempDir dir;
    std::string settings = " --settings-dir \"" + dir.path.substr(0, dir.path.size() - 1) + "\"";
    // The figures can be checked by hand. 14917 days leave 13 of 23, 21 of 28 and 1 of 33, and the
    // sine of those parts of a turn gives -39.8, -100.0 and 18.9 percent. For 2028-03-01 from
    // 1980-01-01, 48 x 365 + 12 leap days + 31 + 28 is 17591; the Gregorian count adds 29 February
    // 2028 and gets 17592.
    const struct {
        const char* arguments;
        // Matched anywhere in the output but byte for byte, so the spaces between the columns
        // count. Where a row holds several lines, they must follow one another directly.
        const char* line;
    } cases[] = {
        {"info --month 2026-01 --birth 1985-02-28", "생일 1985-02-28, 표시 월 2026-01 (31일)\n"},
        {"info --month 2026-01 --birth 1985-02-28",
         "경과 일수 14917일, 위상: 신체 13/23, 감성 21/28, 지성 1/33\n"},
        {"info --month 2026-01 --birth 1985-02-28",
         " 일  날짜        요일          신체       감성          지성   (%)\n"
         "  1  2026-01-01  목           -39.8     -100.0          18.9\n"},
        {"info --month 2026-01 --birth 1985-02-28", "\n높은 정점:\n  신체           17\n"},
        {"info --month 2028-03 --birth 1980-01-01",
         "달력: 모듈의 경과 일수는 17591일(생일부터 2028-03-01까지), 그레고리력으로는 "
         "17592일입니다(모듈이 1일 적음). 그래프는 모든 2월이 28일인 모듈 자체의 달력을 "
         "따릅니다\n"},
        {"info --from 2026-02-25 --days 2 --birth 1985-02-28",
         "날짜        요일          신체       감성          지성  위험일\n"
         "2026-02-25  수           -27.0      -97.5         -94.5\n"
         "2026-02-26  목             0.0     -100.0         -99.0  신체\n"},
        {"info --plot --month 2026-01 --birth 1985-02-28", "P 신체, E 감성, I 지성, # 둘 이상\n"},
        {"today --date 2026-01-06 --birth 1985-02-28",
         "2026-01-06(화): 생일 1985-02-28, 경과 일수 14922일\n"
         "신체            -97.9 %  상승       다음 위험일 2026-01-11(일)\n"},
        {"today --date 2026-01-06 --birth 2030-02-28",
         "지성              9.5 %  하강       오늘 위험일, 다음 2026-01-23(금)\n"
         "위험일: 지성 주기가 0을 지납니다\n"},
    };
    // A critical day need not read 0.0. In the last row 9.5 percent and falling is day 16 of the
    // 33-day cycle; zero lies at 16.5, before the next day's reading. The next crossing is at 33,
    // 17 days later, on 2026-01-23.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        BiohostRun run = RunBiohost(std::string(c.arguments) + settings + " --lang ko");
        ASSERT_EQ(0u, run.exitCode) << run.err;
        EXPECT_NE(std::string::npos, run.out.find(c.line)) << run.out;
    }
    // The same arguments as the last row, run again for the error stream. A birth after the day
    // read brings a warning, not a failure: that row has already required exit code 0 and a full
    // reading.
    BiohostRun before =
        RunBiohost("today --date 2026-01-06 --birth 2030-02-28" + settings + " --lang ko");
    // Compared as a whole, so the warning must be the only thing on the error stream.
    EXPECT_EQ("biohost: 경고: 생일 2030-02-28이(가) 읽는 날 2026-01-06보다 뒤입니다. 수치는 "
              "그래도 모듈이 내는 그대로입니다\n",
              before.err);
}
