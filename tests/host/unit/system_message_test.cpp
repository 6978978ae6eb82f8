/* The system's words for an error, as biohost puts them into one line. */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host/system_message.h"

// Checks that known error codes give one non-empty line without percent signs or closing
// punctuation, and that an unknown code is named by its number.
TEST(SystemMessage, OneLineWithoutUnfilledInsertsOrEndPunctuation) {
    static const DWORD codes[] = {
        ERROR_FILE_NOT_FOUND,  ERROR_PATH_NOT_FOUND,    ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT,
        ERROR_DLL_INIT_FAILED, ERROR_SHARING_VIOLATION, ERROR_WRITE_PROTECT};
    for (DWORD code : codes) {
        SCOPED_TRACE(code);
        std::wstring text = SystemMessage(code);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(std::wstring::npos, text.find(L'%')) << text.c_str();
        EXPECT_EQ(std::wstring::npos, text.find_first_of(L"\r\n")) << text.c_str();
        wchar_t last = text.back();
        EXPECT_TRUE(last != L'.' && last != L' ' && last != L':') << text.c_str();
    }
}

// The number appears in decimal and as eight hexadecimal digits, zeros in front: 1234567 is
// 0x0012D687. The wording expects English to be the chosen language.
TEST(SystemMessage, ACodeWithoutTextIsNamedByItsNumber) {
    EXPECT_EQ(std::wstring(L"system error 1234567 (0x0012D687)"), SystemMessage(1234567));
}
