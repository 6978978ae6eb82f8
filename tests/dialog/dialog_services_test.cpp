/*
 * Checks the helpers that move integers in and out of edit controls and the one that centres a
 * window, using real windows. The edit tests share a fixture that builds a fresh parent and edit
 * for each test; text is set in the control, read through the helper and compared with the clamped
 * value. The centring test makes its own windows, sized relative to the current screen.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ui/dialog_services.h"

/* ReadEditInt, SetEditInt and CenterDialog on real windows. */

/* An edit control with id 100 inside a message-only parent (Wine makes controls only
   when it has a display, even there). */
struct EditFixture : testing::Test {
    HWND parent = nullptr;
    HWND edit = nullptr;

    void SetUp() override {
        parent = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 100, 20, HWND_MESSAGE, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr) << "error " << GetLastError();
        // For a child window the menu argument carries the control id, which is how ReadEditInt
        // finds this edit from parent and 100.
        edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 100, 20, parent,
                               (HMENU)100, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(edit, nullptr) << "error " << GetLastError();
    }
    // Runs even when SetUp failed part way, hence the test for null. Destroying the parent
    // destroys the edit with it.
    void TearDown() override {
        if (parent) {
            DestroyWindow(parent);
        }
    }
    std::string Text() const {
        char text[256] = "";
        GetWindowTextA(edit, text, sizeof(text));
        return text;
    }
};

// The maximum comes before the minimum, in the same order as the arguments of ReadEditInt.
struct ReadCase {
    const char* text;
    int maximum, minimum;
    int expected;
};

TEST_F(EditFixture, ReadEditIntReadsLikePercentDAndClamps) {
    // These strings pin down that only the first 29 characters count. In thirty the digits 12 are
    // the 28th and 29th, so the result is 12 and not 123. With 28 blanks the 7 is still read; with
    // 29 it is cut off, leaving no number and so the minimum. They are named variables because the
    // table keeps pointers into them.
    const std::string zeros27(27, '0');
    const std::string thirty = zeros27 + "123";            /* 30 characters: the 3 is not read */
    const std::string blanks = std::string(28, ' ') + "7"; /* 29 characters */
    const std::string blanks30 = std::string(29, ' ') + "7";
    // Reading stops at the first character that does not fit: "7x" gives 7, and "0x10" gives 0,
    // which is raised to the minimum 1. Text with no number gives the minimum.
    const ReadCase cases[] = {
        {"13", 12, 1, 12},
        {"12", 12, 1, 12},
        {"1", 12, 1, 1},
        {"0", 12, 1, 1},
        {"-5", 12, 1, 1},
        {" 7", 12, 1, 7},
        {"\t7", 12, 1, 7},
        {"7x", 12, 1, 7},
        {"+7", 12, 1, 7},
        {"abc", 12, 1, 1},
        {"", 12, 1, 1},
        {"-", 12, 1, 1},
        {"+", 12, 1, 1},
        {"x7", 12, 1, 1},
        {"0x10", 3000, 1, 1},
        {"1999", 3000, 1, 1999},
        {"3001", 3000, 1, 3000},
        {"200", 255, 0, 200},
        {"-1", 255, 0, 0},
        {"", 255, 0, 0},
        {thirty.c_str(), 3000, 1, 12},
        {blanks.c_str(), 12, 1, 7},
        {blanks30.c_str(), 12, 1, 1},
        /* Beyond the 32-bit range: the sign decides the side. */
        {"99999999999", 12, 1, 12},
        {"-99999999999", 12, 1, 1},
        {"2147483648", 12, 1, 12},
        {"-2147483649", 12, 1, 1},
        {"99999999999", 2147483647, -2147483647 - 1, 2147483647},
        {"-99999999999", 2147483647, -2147483647 - 1, -2147483647 - 1},
        {"2147483647", 2147483647, -2147483647 - 1, 2147483647},
        {"-2147483648", 2147483647, -2147483647 - 1, -2147483647 - 1},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE("text \"" + std::string(c.text) + "\" in [" + std::to_string(c.minimum) +
                     ", " + std::to_string(c.maximum) + "]");
        SetWindowTextA(edit, c.text);
        // No row expects this value, so a call that leaves the field unwritten fails the
        // comparison.
        int field = 0x5A5A5A5A;
        ReadEditInt(parent, 100, &field, c.maximum, c.minimum);
        EXPECT_EQ(field, c.expected);
        EXPECT_EQ(Text(), c.text) << "the control keeps what was typed";
    }
}

TEST_F(EditFixture, ReadEditIntOfAMissingControlStoresTheMinimum) {
    // 99 lies outside the range 3 to 12, so neither leaving the field alone nor clamping its old
    // value to the maximum could pass.
    int field = 99;
    ReadEditInt(parent, 555, &field, 12, 3);
    EXPECT_EQ(field, 3);
}

TEST_F(EditFixture, SetEditIntShowsSignedDecimals) {
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int
    // literal.
    const int values[] = {0, 7, -5, 1999, 2147483647, -2147483647 - 1};
    for (int value : values) {
        SetEditInt(edit, value);
        EXPECT_EQ(Text(), std::to_string(value));
        int field = 0;
        // The limits span the whole int range, so clamping cannot alter the value read back.
        ReadEditInt(parent, 100, &field, 2147483647, -2147483647 - 1);
        EXPECT_EQ(field, value) << "read back";
    }
}

/* ---- CenterDialog -------------------------------------------------------------------------- */

TEST(CenterDialog, CentresWithTruncatingDivisionAlsoWhenLargerThanTheScreen) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Keeps the 301 by 201 window smaller than the screen, so its expected position is positive.
    ASSERT_GT(screenWidth, 400);
    ASSERT_GT(screenHeight, 300);
    struct Case {
        int width, height;
        int x, y;
    };
    // The oversized rows fix the rounding: a window 3 wider than the screen gives -3 / 2 = -1,
    // where rounding down would give -2. One pixel wider gives 0, and 4 wider gives -2.
    const Case cases[] = {
        {screenWidth + 3, 100, -1, (screenHeight - 100) / 2},
        {screenWidth + 4, 100, -2, (screenHeight - 100) / 2},
        {screenWidth + 1, screenHeight + 3, 0, -1},
        {screenWidth, screenHeight, 0, 0},
        {301, 201, (screenWidth - 301) / 2, (screenHeight - 201) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("window " + std::to_string(c.width) + "x" + std::to_string(c.height));
        // The starting position 17,23 matches no row's expected corner, so a window that was never
        // moved is noticed.
        HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 17, 23, c.width, c.height, nullptr,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr) << "error " << GetLastError();
        CenterDialog(window);
        RECT rect;
        GetWindowRect(window, &rect);
        // The rectangle has been copied by now, so the window can go before the checks, and each
        // row starts with a new one.
        DestroyWindow(window);
        EXPECT_EQ(rect.left, c.x);
        EXPECT_EQ(rect.top, c.y);
        EXPECT_EQ(rect.right - rect.left, c.width) << "the size is kept";
        EXPECT_EQ(rect.bottom - rect.top, c.height) << "the size is kept";
    }
}
