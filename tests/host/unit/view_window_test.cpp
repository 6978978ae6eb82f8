/* The view window read back from the window itself: its title, menus and
   status bar in Korean, and its watch of the settings file. It needs a
   display: ctest runs it apart from the other unit tests (ViewWindow*). The
   window runs in a thread of this process, as menus read back only within
   their process. */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/commands/commands.h"
#include "host/language.h"
#include "host/settings_home.h"
#include "settings/settings.h"
#include "test_support.h"

static DWORD WINAPI RunViewThread(void* arguments) {
    return (DWORD)RunView((const Arguments*)arguments);
}

static std::wstring WindowText(HWND window) {
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

static std::wstring MenuText(HMENU menu, int position) {
    wchar_t text[256] = L"";
    GetMenuStringW(menu, (UINT)position, text, 256, MF_BYPOSITION);
    return text;
}

/* Waits up to the bound for the condition, pumping nothing: the window has
   its own thread. */
template <typename Condition> static bool WaitFor(Condition condition, DWORD milliseconds) {
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > milliseconds) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

/* Closes the view window, if it came, and waits for its thread. */
struct ViewThread {
    HANDLE thread = nullptr;
    HWND window = nullptr;
    ~ViewThread() {
        if (thread == nullptr) {
            return;
        }
        HWND open = window ? window : FindWindowW(L"biohost view", nullptr);
        if (open != nullptr) {
            PostMessageW(open, WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 20000))
            << "the view window did not close within 20 s";
        CloseHandle(thread);
    }
};

/* Korean for as long as the object lives, which outlives the window. */
struct KoreanTexts {
    KoreanTexts() {
        ChooseLanguage(L"ko");
    }
    ~KoreanTexts() {
        ChooseLanguage(L"en");
    }
};

/* The settings file of the folder: birth 1985-02-28, the month shown. */
static void SaveMonth(const wchar_t* directory, int year, int month) {
    SettingsDir dir;
    ASSERT_TRUE(OpenSettingsDirToWrite(directory, &dir));
    LoadSettings(dir.module);
    BioSettings.birthYear = 1985;
    BioSettings.birthMonth = 2;
    BioSettings.birthDay = 28;
    BioSettings.viewYear = year;
    BioSettings.viewMonth = month;
    ASSERT_TRUE(SaveSettings(dir.module));
}

/* The view of the folder's settings through the built plug-in, started in a
   thread of this process; waits for its first render's status text. */
static void StartView(const wchar_t* directory, ViewThread* view, HWND* status) {
    static wchar_t folder[MAX_PATH], plugin[MAX_PATH];
    lstrcpynW(folder, directory, (int)std::size(folder));
    GetModuleFileNameW(nullptr, plugin, (DWORD)std::size(plugin));
    lstrcpyW(wcsrchr(plugin, L'\\') + 1, L"vy_bio.dll");
    static wchar_t* argv[] = {(wchar_t*)L"--dll", plugin, (wchar_t*)L"--settings-dir", folder};
    static const CommandOption OPTIONS[] = {{OPT_SETTINGS_DIR, 0, 0}, {OPT_DLL, 0, 0}};
    static Arguments arguments;
    arguments = Arguments();
    ASSERT_TRUE(ParseArguments(L"view", OPTIONS, 2, 0, 4, argv, &arguments));
    view->thread = CreateThread(nullptr, 0, RunViewThread, &arguments, 0, nullptr);
    ASSERT_NE(nullptr, view->thread);
    /* The status bar is made just after the window. */
    ASSERT_TRUE(WaitFor(
        [&] {
            view->window = FindWindowW(L"biohost view", nullptr);
            *status =
                view->window ? FindWindowExW(view->window, nullptr, L"Static", nullptr) : nullptr;
            return *status != nullptr;
        },
        20000))
        << "no view window with a status bar within 20 s";
    ASSERT_TRUE(WaitFor([&] { return !WindowText(*status).empty(); }, 20000))
        << "the status bar stayed empty for 20 s (no render)";
}

/* A folder path as the view takes it: wide, without its trailing separator. */
static std::wstring Directory(const TempDir& folder) {
    wchar_t directory[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, folder.Path(), -1, directory, (int)std::size(directory));
    directory[lstrlenW(directory) - 1] = 0;
    return directory;
}

TEST(ViewWindowLanguage, KoreanMenusTitleAndStatusBar) {
    KoreanTexts korean;
    TempDir folder;
    std::wstring directory = Directory(folder);
    SaveMonth(directory.c_str(), 2010, 11);
    /* The pointer off the window, for the month's summary. */
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);

    ViewThread view;
    HWND status = nullptr;
    StartView(directory.c_str(), &view, &status);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_EQ(L"생채 리듬 그래프: 표시 월 2010-11, 생일 1985-02-28", WindowText(view.window));
    std::wstring text = WindowText(status);
    EXPECT_EQ(0u, text.rfind(L"2010년 11월: 30일, 경과 일수 ", 0));
    EXPECT_NE(std::wstring::npos, text.find(L"일 (생일 1985-02-28부터)\r\n위험일: 신체 11월 "));
    EXPECT_NE(std::wstring::npos, text.find(L"; 감성 11월 "));
    EXPECT_NE(std::wstring::npos, text.find(L"; 지성 11월 "));

    HMENU bar = GetMenu(view.window);
    ASSERT_NE(nullptr, bar);
    const struct {
        const wchar_t* title;
        std::vector<std::wstring> items; /* "" a separator */
    } menus[] = {
        {L"파일(&F)", {L"이미지 저장(&A)\x2026\tCtrl+S", L"", L"끝내기(&X)"}},
        {L"생채 리듬 그래프", {L"다시 그리기(&R)\tF5", L"설정(&O)\x2026"}},
        {L"월(&M)", {L"이전 달(&P)\tPage Up", L"다음 달(&N)\tPage Down", L"이번 달(&T)\tHome"}},
        {L"도움말(&H)", {L"키(&K)\tF1"}},
    };
    ASSERT_EQ((int)std::size(menus), GetMenuItemCount(bar));
    for (int i = 0; i < (int)std::size(menus); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menus[i].title, MenuText(bar, i));
        HMENU popup = GetSubMenu(bar, i);
        ASSERT_NE(nullptr, popup);
        ASSERT_EQ((int)menus[i].items.size(), GetMenuItemCount(popup));
        for (int j = 0; j < (int)menus[i].items.size(); j++) {
            EXPECT_EQ(menus[i].items[j], MenuText(popup, j)) << "item " << j;
        }
    }
}

/* The settings file changed by another program while a modal dialog of the
   view runs (its window disabled, as every dialog and message box of the
   window leaves it): no render until the dialog has ended, since the
   module's settings dialog keeps its unsaved edits in the module's settings,
   which a render would load over; then the view shows the new month. */
TEST(ViewWindowWatch, WaitsForTheViewsDialogsBeforeShowingAChangedFile) {
    TempDir folder;
    std::wstring directory = Directory(folder);
    SaveMonth(directory.c_str(), 2010, 11);
    ViewThread view;
    HWND status = nullptr;
    StartView(directory.c_str(), &view, &status);
    if (HasFatalFailure()) {
        return;
    }
    /* The title names the month shown, in either language. */
    const std::wstring november = L" 2010-11, ", december = L" 2010-12, ";
    ASSERT_NE(std::wstring::npos, WindowText(view.window).find(november))
        << WindowText(view.window);

    EnableWindow(view.window, FALSE);
    SaveMonth(directory.c_str(), 2010, 12);
    /* The watch looks twice a second: three looks. */
    Sleep(1500);
    EXPECT_NE(std::wstring::npos, WindowText(view.window).find(november))
        << "rendered while disabled: " << WindowText(view.window);

    EnableWindow(view.window, TRUE);
    EXPECT_TRUE(WaitFor(
        [&] { return WindowText(view.window).find(december) != std::wstring::npos; }, 20000))
        << "the changed month not shown within 20 s: " << WindowText(view.window);
}
