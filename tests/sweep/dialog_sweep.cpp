#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <iterator>
#include <vector>

#include "dialog_driver.h"
#include "resources/resource.h"
#include "sweep.h"
#include "assertions.h"
#include "test_support.h"

/* An edit control: its id, the settings field it edits and the field's range. */
struct EditField {
    int id, field, minimum, maximum;
};

/* The five edit controls of the settings dialog. */
static const EditField EDITS[] = {
    {IDC_BIRTH_YEAR, 0, 1, 3000}, {IDC_BIRTH_MONTH, 1, 1, 12}, {IDC_BIRTH_DAY, 2, 1, 31},
    {IDC_VIEW_YEAR, 3, 1, 3000},  {IDC_VIEW_MONTH, 4, 1, 12},
};

enum InputWay { SET_TEXT, TYPED, PASTED, LEFT_AS_SHOWN };

struct EditInput {
    std::wstring text;
    InputWay way = SET_TEXT;
    const char* kind = "";
};

/* What the dialog must store for a text: the text as the ANSI code page has it
   (the control is read through the ANSI call), its first 29 bytes read as "%d"
   reads them, a digit string beyond 32 bits taken at the end of the range on
   its side, no number as the minimum, and the result clamped. */
static int StoredValue(const std::wstring& text, int minimum, int maximum) {
    std::string bytes;
    int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr,
                                     nullptr);
    if (length > 0) {
        bytes.resize((size_t)length);
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), &bytes[0], length, nullptr,
                            nullptr);
    }
    std::string read = bytes.substr(0, 29);
    size_t i = 0;
    while (i < read.size() && read[i] != '\0' && strchr(" \t\n\v\f\r", read[i])) {
        i++;
    }
    bool negative = false;
    if (i < read.size() && (read[i] == '+' || read[i] == '-')) {
        negative = read[i] == '-';
        i++;
    }
    if (i >= read.size() || read[i] < '0' || read[i] > '9') {
        return minimum;
    }
    long long value = 0;
    for (; i < read.size() && read[i] >= '0' && read[i] <= '9'; i++) {
        value = value * 10 + (read[i] - '0');
        if (value > 1LL << 40) {
            value = 1LL << 40;
        }
    }
    value = negative ? -value : value;
    value = value < minimum ? minimum : value > maximum ? maximum : value;
    return (int)value;
}

static std::wstring RandomDigits(int length) {
    std::wstring text;
    for (int i = 0; i < length; i++) {
        text += (wchar_t)(L'0' + RandomInt(0, 9));
    }
    return text;
}

static std::wstring RandomAscii(int length) {
    std::wstring text;
    for (int i = 0; i < length; i++) {
        text += (wchar_t)RandomInt(32, 126);
    }
    return text;
}

static EditInput RandomInput() {
    static const wchar_t* const signs[] = {L"-", L"+", L"-+", L"+-7", L" - 5"};
    static const wchar_t* const beyond[] = {
        L"2147483648",  L"-2147483649",           L"4294967297",
        L"99999999999", L"-99999999999999999999", L"000000000000000000000000000012"};
    static const wchar_t* const foreign[] = {L"생일", L"１２",     L"12년",           L"é7",
                                             L"７月", L"\u00a012", L"日本語テキスト", L"3ñ"};
    EditInput input;
    switch (RandomInt(0, 8)) {
    case 0:
        input.kind = "empty";
        break;
    case 1:
        input.kind = "signs only";
        input.text = signs[RandomInt(0, 4)];
        break;
    case 2:
        input.kind = "30 characters";
        input.text = RandomInt(0, 1) ? RandomDigits(30) : RandomAscii(30);
        break;
    case 3:
        input.kind = "300 characters";
        input.text = RandomInt(0, 1) ? RandomDigits(300) : RandomAscii(300);
        break;
    case 4:
        input.kind = "digits beyond 32 bits";
        input.text = beyond[RandomInt(0, 5)];
        break;
    case 5:
        input.kind = "non-ASCII";
        input.text = foreign[RandomInt(0, 7)];
        break;
    case 6:
        input.kind = "a number, maybe in range";
        input.text = std::to_wstring(RandomInt(-50, 3100));
        break;
    case 7:
        input.kind = "random ASCII";
        input.text = RandomAscii(RandomInt(1, 40));
        break;
    default:
        input.kind = "left as shown";
        input.way = LEFT_AS_SHOWN;
        return input;
    }
    input.way = (InputWay)RandomInt(SET_TEXT, PASTED);
    return input;
}

static void PutOnClipboard(const std::wstring& text) {
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!handle) {
        return;
    }
    memcpy(GlobalLock(handle), text.c_str(), bytes);
    GlobalUnlock(handle);
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        if (!SetClipboardData(CF_UNICODETEXT, handle)) {
            GlobalFree(handle);
        }
        CloseClipboard();
    } else {
        GlobalFree(handle);
    }
}

static void Enter(HWND dialog, int id, const EditInput& input) {
    switch (input.way) {
    case SET_TEXT:
        SetItemText(dialog, id, input.text.c_str());
        break;
    case TYPED:
        SetItemText(dialog, id, L"");
        TypeInto(dialog, id, input.text.c_str());
        break;
    case PASTED:
        SetItemText(dialog, id, L"");
        PutOnClipboard(input.text);
        SendMessageW(GetDlgItem(dialog, id), WM_PASTE, 0, 0);
        break;
    case LEFT_AS_SHOWN:
        break;
    }
}

/* The whole text of a control, however long. */
static std::wstring FullText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    int length = (int)SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> text((size_t)length + 1);
    SendMessageW(control, WM_GETTEXT, text.size(), (LPARAM)text.data());
    return text.data();
}

static const char* WayName(InputWay way) {
    return way == SET_TEXT ? "set" : way == TYPED ? "typed" : way == PASTED ? "pasted" : "kept";
}

struct DialogSweep : testing::Test {
    Plugin plugin;
    OwnerWindow owner;
    FilterOptionFn filterOption = nullptr;
    void SetUp() override {
        ASSERT_NE(plugin.module, nullptr) << "vy_bio.dll not loaded";
        filterOption = (FilterOptionFn)plugin.Export(FILTER_OPTION_ORDINAL);
        ASSERT_NE(filterOption, nullptr);
        ASSERT_NE(owner.hwnd, nullptr) << "no host window (is there a display?)";
    }
};

/* A settings file of random fields, written into the directory; its values. */
static std::vector<int> WriteRandomFile(const TempDir& directory) {
    std::vector<int> original;
    for (int i = 0; i < 15; i++) {
        original.push_back(EdgeOrRandomInt());
    }
    WriteFileBytes(directory.File("vy_bio.dat"), IntBytes(original));
    return original;
}

/* One random input for each of the fields, counted under the kind's prefix; their
   description for the case's name. */
static std::string RandomInputs(const char* prefix, size_t count, EditInput* inputs) {
    std::string description;
    for (size_t e = 0; e < count; e++) {
        inputs[e] = RandomInput();
        CountCase(std::string(prefix) + inputs[e].kind + ", " + WayName(inputs[e].way));
        description +=
            std::string(e ? "; " : "") + inputs[e].kind + " (" + WayName(inputs[e].way) + ")";
    }
    return description;
}

/* Enters each input into its control and reads back what the control shows. */
static void EnterAll(HWND dialog, const EditField* fields, size_t count, const EditInput* inputs,
                     std::wstring* seen) {
    for (size_t e = 0; e < count; e++) {
        Enter(dialog, fields[e].id, inputs[e]);
        seen[e] = FullText(dialog, fields[e].id);
    }
}

/* The saved file: 60 bytes, each edited field the value its text gives (a field
   left as shown the value of its own text), every other field as the file held it,
   and each control showing the whole text entered. */
static void ExpectSaved(const TempDir& directory, const std::vector<int>& original,
                        const EditField* fields, size_t count, const EditInput* inputs,
                        const std::wstring* seen) {
    std::vector<unsigned char> bytes = ReadFileBytes(directory.File("vy_bio.dat"));
    ASSERT_EQ(60u, bytes.size());
    int stored[15];
    memcpy(stored, bytes.data(), sizeof(stored));
    std::vector<int> expected = original;
    for (size_t e = 0; e < count; e++) {
        const EditField& edit = fields[e];
        std::wstring text =
            inputs[e].way == LEFT_AS_SHOWN ? std::to_wstring(original[edit.field]) : seen[e];
        expected[edit.field] = StoredValue(text, edit.minimum, edit.maximum);
        if (inputs[e].way != LEFT_AS_SHOWN && seen[e] != inputs[e].text) {
            ADD_FAILURE() << "control " << edit.id << " shows " << seen[e].size() << " characters, "
                          << inputs[e].text.size() << " entered";
        }
    }
    for (int i = 0; i < 15; i++) {
        EXPECT_EQ(expected[i], stored[i]) << "field " << i;
    }
}

/* Any text in any edit control, entered as a user would, and OK: a file of
   exactly 60 bytes, every edited field the value its text gives, every other
   field as the file held it. */
TEST_F(DialogSweep, EditInputAndOkStoreFieldsInRange) {
    const int runs = SweepCount(24);
    for (int run = 0; run < runs && !HasFailure(); run++) {
        TempDir directory;
        std::vector<int> original = WriteRandomFile(directory);
        EditInput inputs[std::size(EDITS)];
        std::string description = RandomInputs("edit input: ", std::size(EDITS), inputs);
        bool enterKey = RandomInt(0, 3) == 0;
        BeginCase("settings dialog edits, then OK", description);
        SCOPED_TRACE(CaseName());
        std::wstring seen[std::size(EDITS)];
        int result = RunFilterOption(filterOption, owner.hwnd, directory.Path(), [&](HWND dialog) {
            EnterAll(dialog, EDITS, std::size(EDITS), inputs, seen);
            if (enterKey) {
                PressKey(dialog, IDC_VIEW_MONTH, VK_RETURN);
            } else {
                ClickButton(dialog, IDOK);
            }
        });
        EXPECT_EQ(1, result);
        ExpectSaved(directory, original, EDITS, std::size(EDITS), inputs, seen);
        EndCase();
    }
}

/* The compatibility dialog's six date fields, opened from the settings dialog. */
static const EditField PEAR_EDITS[] = {
    {IDC_MALE_YEAR, 6, 1, 3000},   {IDC_MALE_MONTH, 7, 1, 12},    {IDC_MALE_DAY, 8, 1, 31},
    {IDC_FEMALE_YEAR, 9, 1, 3000}, {IDC_FEMALE_MONTH, 10, 1, 12}, {IDC_FEMALE_DAY, 11, 1, 31},
};

/* Any text in the compatibility dialog's fields, a check, and its close
   button: the file it saves is 60 bytes, the six dates the values their texts
   give, every other field as the file held it. */
TEST_F(DialogSweep, CompatibilityEditInputStoresDatesInRange) {
    const int runs = SweepCount(12);
    for (int run = 0; run < runs && !HasFailure(); run++) {
        TempDir directory;
        std::vector<int> original = WriteRandomFile(directory);
        EditInput inputs[std::size(PEAR_EDITS)];
        std::string description =
            RandomInputs("compatibility edit input: ", std::size(PEAR_EDITS), inputs);
        BeginCase("compatibility dialog edits, then its close button", description);
        SCOPED_TRACE(CaseName());
        std::wstring seen[std::size(PEAR_EDITS)];
        bool opened = false, closed = false;
        int result =
            RunFilterOption(filterOption, owner.hwnd, directory.Path(), [&](HWND settings) {
                HWND pear = OpenNestedDialog(settings, IDC_COMPATIBILITY);
                opened = pear != nullptr;
                if (pear) {
                    EnterAll(pear, PEAR_EDITS, std::size(PEAR_EDITS), inputs, seen);
                    ClickButton(pear, IDC_PEAR_CHECK);
                    ClickButton(pear, IDOK);
                    closed = WaitUntilClosed(pear);
                    if (!closed) {
                        PostMessageW(pear, WM_COMMAND, IDCANCEL, 0);
                        WaitUntilClosed(pear);
                    }
                }
                ClickButton(settings, IDCANCEL);
            });
        EXPECT_EQ(1, result);
        EXPECT_TRUE(opened && closed) << "opened " << opened << ", closed " << closed;
        ExpectSaved(directory, original, PEAR_EDITS, std::size(PEAR_EDITS), inputs, seen);
        EndCase();
    }
}

/* A save that cannot be made: FilterOption still returns 1, nothing appears
   in the directory, no temporary file is left behind, and what stood where
   the file would be keeps its kind and attributes. */
TEST_F(DialogSweep, FailingSavesLeaveNothingBehind) {
    const int runs = SweepCount(4);
    for (int run = 0; run < runs && !HasFailure(); run++) {
        for (int kind = 0; kind < 3; kind++) {
            TempDir directory;
            std::string target;
            std::vector<unsigned char> oldBytes;
            if (kind == 0) {
                target = directory.path + "missing\\";
                BeginCase("failing save: missing directory", target);
            } else if (kind == 2) {
                std::vector<int> fields;
                for (int i = 0; i < 15; i++) {
                    fields.push_back(EdgeOrRandomInt());
                }
                oldBytes = IntBytes(fields);
                oldBytes.resize((size_t)RandomInt(0, 80), 0x77);
                WriteFileBytes(directory.File("vy_bio.dat"), oldBytes);
                DWORD extra = RandomInt(0, 1) ? FILE_ATTRIBUTE_HIDDEN : 0;
                SetFileAttributesA(directory.File("vy_bio.dat").c_str(),
                                   FILE_ATTRIBUTE_READONLY | extra);
                target = directory.path;
                BeginCase("failing save: a read-only file", target);
            } else {
                CreateDirectoryA(directory.File("vy_bio.dat").c_str(), nullptr);
                target = directory.path;
                BeginCase("failing save: a directory where the file would be", target);
            }
            DWORD attributesBefore = GetFileAttributesA(directory.File("vy_bio.dat").c_str());
            std::wstring year = std::to_wstring(RandomInt(1, 3000));
            int result =
                RunFilterOption(filterOption, owner.hwnd, target.c_str(), [&](HWND dialog) {
                    SetItemText(dialog, IDC_BIRTH_YEAR, year.c_str());
                    ClickButton(dialog, IDOK);
                });
            EXPECT_EQ(1, result) << CaseName();
            EXPECT_EQ(attributesBefore, GetFileAttributesA(directory.File("vy_bio.dat").c_str()))
                << CaseName();
            std::vector<std::string> names = DirectoryEntries(directory.path);
            std::vector<std::string> expected;
            if (kind != 0) {
                expected.push_back("vy_bio.dat");
            }
            if (kind == 2) {
                EXPECT_TRUE(SameBytes(oldBytes, ReadFileBytes(directory.File("vy_bio.dat"))))
                    << CaseName() << ": the read-only file changed";
            }
            EXPECT_EQ(expected, names) << CaseName();
            EXPECT_FALSE(FileExists(directory.File("vy_bio.dat\\vy_bio.dat"))) << CaseName();
            EndCase();
        }
    }
}
