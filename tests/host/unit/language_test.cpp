/* biohost's texts by language: the string tables linked into this program
   (the same host/strings.rc as biohost.exe's), the language chosen from the
   environment and from the user's UI language, and the view's status bar in
   Korean. */
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "host/language.h"
#include "host/system_message.h"
#include "host/view/view_status.h"
#include "import_slots.h"
#include "june_2000.h"

/* Puts the language back as the other tests expect it. */
struct LanguageKept {
    // The chosen language is shared by the whole process. A destructor puts it back even when a
    // fatal assertion leaves the test early.
    ~LanguageKept() {
        ChooseLanguage(L"en");
    }
};

/* BIOHOST_LANG set (or removed, for NULL) for as long as the object lives. */
struct EnvironmentValue {
    // old has a meaning just when had is true.
    std::wstring name, old;
    bool had;
    // A null value removes the variable, which is how a test asks for none.
    EnvironmentValue(const wchar_t* variable, const wchar_t* value) : name(variable) {
        wchar_t buffer[256];
        DWORD length = GetEnvironmentVariableW(variable, buffer, 256);
        // 0 means unset or empty, and 256 or more means the buffer was too small and holds no
        // value. Both count as not had, and the destructor then removes the variable.
        had = length > 0 && length < 256;
        old = had ? buffer : L"";
        SetEnvironmentVariableW(variable, value);
    }
    ~EnvironmentValue() {
        SetEnvironmentVariableW(name.c_str(), had ? old.c_str() : nullptr);
    }
};

/* The printf conversions of a format, in order, each as written ("%-10ls",
   "%.*ls", "%I64u"); "%%" is none. */
static std::vector<std::wstring> Conversions(const std::wstring& text) {
    std::vector<std::wstring> found;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != L'%') {
            continue;
        }
        size_t j = i + 1;
        if (j < text.size() && text[j] == L'%') {
            // Steps onto the second percent sign, so the loop's own increment passes the pair and
            // "100%% sure" yields nothing.
            i = j;
            continue;
        }
        // Passes flags, width and precision, with * standing for a number taken from the
        // arguments.
        while (j < text.size() && wcschr(L"-+ #0123456789.*", text[j]) != nullptr) {
            j++;
        }
        // "ll" has to be tried before "l"; otherwise the second l of "%llu" would be taken for the
        // conversion letter. At most one size is passed.
        for (const wchar_t* size : {L"I64", L"ll", L"l", L"h"}) {
            if (text.compare(j, wcslen(size), size) == 0) {
                j += wcslen(size);
                break;
            }
        }
        // j is now at the conversion letter. For "%-10ls" at i = 0 the flags and width end at 4
        // and the size at 5, so 6 characters are taken.
        found.push_back(text.substr(i, j + 1 - i));
        i = j;
    }
    return found;
}

// Called once for each string block. The last argument is the vector given to EnumResourceNamesW,
// and TRUE asks for the next block.
static BOOL CALLBACK CollectBlock(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR blocks) {
    if (IS_INTRESOURCE(name)) {
        ((std::vector<int>*)blocks)->push_back((int)(ULONG_PTR)name);
    }
    return TRUE;
}

/* Every string of one language in this program's tables, by id. */
static std::map<int, std::wstring> StringTable(LANGID language) {
    std::vector<int> blocks;
    HMODULE module = GetModuleHandleW(nullptr);
    // The blocks are collected whatever their language; the lookup below then picks the wanted
    // language in each.
    EnumResourceNamesW(module, (LPCWSTR)RT_STRING, CollectBlock, (LONG_PTR)&blocks);
    std::map<int, std::wstring> strings;
    for (int block : blocks) {
        HRSRC found =
            FindResourceExW(module, (LPCWSTR)RT_STRING, MAKEINTRESOURCEW(block), language);
        // A block may exist in one language and not the other. Its ids then stay out of the map,
        // and the test reports them.
        if (found == nullptr) {
            continue;
        }
        // A block is 16 entries in a row, each a length followed by that many characters without a
        // terminating zero. The memory belongs to the module and is not freed.
        const WCHAR* entry = (const WCHAR*)LockResource(LoadResource(module, found));
        for (int i = 0; i < 16; i++) {
            // Length 0 marks an id without a string, so it gets no place in the map.
            if (*entry != 0) {
                // Blocks count from 1: entry 3 of block 7 is id (7 - 1) * 16 + 3 = 99.
                strings[(block - 1) * 16 + i] = std::wstring(entry + 1, *entry);
            }
            // Also needed after an empty entry, which still takes up its length word.
            entry += 1 + *entry;
        }
    }
    return strings;
}

// For failure messages. A text that does not fit the buffer makes the conversion return 0 and is
// shown as "?".
static std::string Utf8(const std::wstring& text) {
    char bytes[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes, sizeof(bytes), NULL, NULL);
    return n > 0 ? bytes : "?";
}

TEST(StringTables, EveryIdInBothLanguagesWithTheSameConversions) {
    std::map<int, std::wstring> english = StringTable(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    std::map<int, std::wstring> korean = StringTable(MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN));
    // With no strings found, the loop below would pass without checking anything.
    ASSERT_FALSE(english.empty());
    for (const auto& [id, text] : english) {
        SCOPED_TRACE("id " + std::to_string(id) + ": " + Utf8(text));
        auto other = korean.find(id);
        // Fatal, because other is dereferenced next.
        ASSERT_NE(korean.end(), other) << "no Korean text";
        // Order counts as well as kind: printf takes its arguments by position, so a translation
        // that swaps two conversions would read the wrong ones.
        EXPECT_EQ(Conversions(text), Conversions(other->second)) << Utf8(other->second);
        EXPECT_FALSE(other->second.empty()) << "an empty Korean text";
    }
    // The other direction, for ids that exist in Korean alone.
    for (const auto& [id, text] : korean) {
        EXPECT_NE(english.end(), english.find(id)) << "id " << id << " has no English text";
    }
}

// Checks the helper that the table comparison rests on, since a conversion it overlooked in both
// languages would go unnoticed there.
TEST(StringTables, ConversionsAreReadAsPrintfReadsThem) {
    const struct {
        const wchar_t* format;
        std::vector<std::wstring> conversions;
    } cases[] = {
        {L"%-10ls %3d of 100%%  ", {L"%-10ls", L"%3d"}},
        {L"unknown option %.*ls (see %ls)", {L"%.*ls", L"%ls"}},
        {L"%ls is %I64u bytes, not %u", {L"%ls", L"%I64u", L"%u"}},
        {L"error %lu (0x%08lX) %hs", {L"%lu", L"%08lX", L"%hs"}},
        {L"%04d-%02d has %d days", {L"%04d", L"%02d", L"%d"}},
        {L"100%% sure", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.conversions, Conversions(c.format)) << Utf8(c.format);
    }
}

/* The user's UI language as a test makes the system answer. */
static LANGID uiLanguage;
// Stands in for the system call and has no parameters, so each case passes its answer through
// uiLanguage.
static LANGID WINAPI FakeUserDefaultUILanguage(void) {
    return uiLanguage;
}

TEST(LanguageChoice, FollowsTheUserInterfaceLanguageUnlessBiohostLangSaysOtherwise) {
    LanguageKept kept;
    ImportSlot slot(GetModuleHandleW(nullptr), "kernel32.dll", "GetUserDefaultUILanguage",
                    (void*)FakeUserDefaultUILanguage);
    // If the slot was not replaced, the cases would be judged by the real user's language.
    ASSERT_TRUE(slot.Patched()) << "the chooser does not ask kernel32 through the import table";
    const struct {
        const char* name;
        LANGID ui;
        const wchar_t* environment; /* BIOHOST_LANG, or NULL for none */
        TextLanguage expected;
    } cases[] = {
        {"Korean (Korea)", MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), nullptr, TEXT_KOREAN},
        {"Korean, no sublanguage", MAKELANGID(LANG_KOREAN, SUBLANG_NEUTRAL), nullptr, TEXT_KOREAN},
        {"English (US)", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), nullptr, TEXT_ENGLISH},
        {"Japanese", MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), nullptr, TEXT_ENGLISH},
        {"German", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), nullptr, TEXT_ENGLISH},
        {"Korean UI, BIOHOST_LANG=en", MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), L"en",
         TEXT_ENGLISH},
        {"English UI, BIOHOST_LANG=ko", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), L"ko",
         TEXT_KOREAN},
        {"Korean UI, BIOHOST_LANG empty", MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), L"",
         TEXT_KOREAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one turn of the loop, so the next case starts from the variable as it was
        // before.
        EnvironmentValue environment(L"BIOHOST_LANG", c.environment);
        uiLanguage = c.ui;
        ChooseLanguage(L"en"); /* from a known state */
        // Null asks for a choice from the environment and the UI language. Starting from English,
        // a Korean result shows that a choice was really made.
        ASSERT_TRUE(ChooseLanguage(nullptr));
        EXPECT_EQ(c.expected, CurrentLanguage());
        EXPECT_STREQ(c.expected == TEXT_KOREAN ? L"파일(&F)" : L"&File", Text(IDS_MENU_FILE));
    }
}

TEST(LanguageChoice, GivenNamesAndTheirMistakes) {
    LanguageKept kept;
    EXPECT_TRUE(ChooseLanguage(L"ko"));
    EXPECT_EQ(TEXT_KOREAN, CurrentLanguage());
    EXPECT_EQ(MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), CurrentLangId());
    EXPECT_STREQ(L"여성의 생일", Text(IDS_OPT_WOMAN));
    /* A name biohost has no texts for leaves the choice as it was. */
    EXPECT_FALSE(ChooseLanguage(L"ja"));
    EXPECT_EQ(TEXT_KOREAN, CurrentLanguage());
    // Names are accepted in capitals too.
    EXPECT_TRUE(ChooseLanguage(L"EN"));
    EXPECT_EQ(TEXT_ENGLISH, CurrentLanguage());
    EXPECT_EQ(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), CurrentLangId());
    EXPECT_STREQ(L"the woman's birth date", Text(IDS_OPT_WOMAN));
    /* No text: an empty one, never a stray pointer. */
    EXPECT_STREQ(L"", Text(99));
    // Neither number fits a 16-bit string id: one is negative and the other is 1048576, above
    // 65535.
    EXPECT_STREQ(L"", Text(-1));
    EXPECT_STREQ(L"", Text(1 << 20));
}

TEST(ViewStatusLanguage, KoreanDayAndMonth) {
    LanguageKept kept;
    ChooseLanguage(L"ko");
    MonthReport report = ZeroPhaseJune2000();
    wchar_t text[512];
    // Inside the window at column 23, row 50. A column is a quarter of a day here, so 23 / 4 =
    // 5.75 days in, which is day 6 and the crest of the 23-day cycle.
    PointerPlace day = {1, 23, 50};
    FormatViewStatus(&report, 125, 100, &day, text, 512);
    EXPECT_STREQ(L"화 2000-06-06, 6일째 (이달 30일)\r\n"
                 L"신체 100.0%   감성 96.1%   지성 88.9%   0 통과(위험일): 지성",
                 text);
    // The same place, but marked as outside the window, so the month summary is given instead of
    // the day.
    PointerPlace outside = {0, 23, 50};
    FormatViewStatus(&report, 125, 100, &outside, text, 512);
    EXPECT_STREQ(L"2000년 6월: 30일, 경과 일수 5572일 (생일 1985-02-28부터)\r\n"
                 L"위험일: 신체 6월 12일, 23일; 감성 없음; 지성 6월 6일",
                 text);
}

/* The system's own text for an error, in one language, as biohost shows it
   (no line end, no final full stop); "" when the system has none. */
static std::wstring SystemText(DWORD code, LANGID language) {
    wchar_t text[512] = L"";
    // Inserts are ignored because none are passed; a placeholder such as %1 then stays in the
    // text.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, language, text, 512, nullptr);
    std::wstring shown(text, length);
    // Takes off one character at a time, so a full stop before the line end goes as well.
    while (!shown.empty() && wcschr(L"\r\n .", shown.back()) != nullptr) {
        shown.pop_back();
    }
    return shown;
}

TEST(SystemMessageLanguage, TheSystemsTextInTheChosenLanguage) {
    LanguageKept kept;
    const LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const LANGID korean = MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN);
    for (DWORD code :
         {(DWORD)ERROR_MOD_NOT_FOUND, (DWORD)ERROR_ACCESS_DENIED, (DWORD)ERROR_SHARING_VIOLATION}) {
        SCOPED_TRACE(code);
        ChooseLanguage(L"en");
        // Makes sure the comparison is with a real text and not with an empty one.
        ASSERT_FALSE(SystemText(code, english).empty());
        EXPECT_EQ(SystemText(code, english), SystemMessage(code));
        ChooseLanguage(L"ko");
        std::wstring expected = SystemText(code, korean);
        // Language 0 lets the system choose by its own order of languages.
        if (expected.empty()) {
            /* A system without Korean texts: its own language's. */
            expected = SystemText(code, 0);
        }
        EXPECT_EQ(expected, SystemMessage(code));
    }
    /* A code the system has no text for, in biohost's words. */
    EXPECT_STREQ(L"시스템 오류 3758096385 (0xE0000001)", SystemMessage(0xE0000001));
    ChooseLanguage(L"en");
    EXPECT_STREQ(L"system error 3758096385 (0xE0000001)", SystemMessage(0xE0000001));
}
