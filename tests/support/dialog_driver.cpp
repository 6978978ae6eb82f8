/*
 * Runs a modal dialog on the calling thread while a second thread finds it, plays a script of
 * messages against it and waits for it to go. The two threads share an outcome record, a flag that
 * says the opening call is still running, and an event that says the script is done; the record is
 * copied out after the join. Dialogs left behind are closed innermost first so that the opening
 * call can return, and a script that never ends stops the whole process. The remaining helpers are
 * what scripts use: sending or posting input, waiting for nested dialogs, and printing controls
 * into bitmaps that can be saved as an image.
 */
#include "dialog_driver.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <thread>

#include "host/image_file.h"
#include "test_support.h"

/* Wine and Windows create a dialog hidden, make its controls, run WM_INITDIALOG and
   only then show it: a visible dialog with a child is complete. One found earlier (by
   its caption, say) may not have the control a script is about to address. */
static bool IsDialogClass(HWND window) {
    char className[64];
    // The class name call returns 0 for a window destroyed in the meantime, so such a window
    // counts as no dialog. "#32770" is the system's dialog class, which message boxes share.
    return GetClassNameA(window, className, sizeof(className)) && !strcmp(className, "#32770");
}

static bool DialogReady(HWND window) {
    return IsDialogClass(window) && IsWindowVisible(window) &&
           GetWindow(window, GW_CHILD) != nullptr;
}

// Carries the request into the enumeration callback and the answer back out; found stays null
// until a window matches.
struct DialogSearch {
    HWND owner; /* null: any owner */
    HWND found;
};

static BOOL CALLBACK FindReadyDialog(HWND window, LPARAM lParam) {
    DialogSearch* search = (DialogSearch*)lParam;
    if ((search->owner == nullptr || GetWindow(window, GW_OWNER) == search->owner) &&
        DialogReady(window)) {
        search->found = window;
        // FALSE ends the enumeration, so the first match in its order is kept.
        return FALSE;
    }
    return TRUE;
}

/* Polling limits: generous, they only keep a broken test from hanging. A dialog that
   does not end within CLOSE_MS of the script's end is cancelled, and one that does not
   go within STEP_MS of a cancel is ended directly. */
enum { POLL_MS = 10, FIND_MS = 30000, CLOSE_MS = 15000, STEP_MS = 3000, RETURN_MS = 60000 };

/* A ready dialog of the thread (owned by owner unless that is null), or null when
   none is ready within limitMs or once *keepWaiting is 0. */
static HWND WaitForReadyDialog(DWORD thread, HWND owner, int limitMs,
                               const volatile LONG* keepWaiting = nullptr) {
    DialogSearch search = {owner, nullptr};
    DWORD start = GetTickCount();
    for (;;) {
        EnumThreadWindows(thread, FindReadyDialog, (LPARAM)&search);
        // The search runs before the limits are tested, so a dialog that is already up is returned
        // even when the time is over or the flag is 0. The unsigned subtraction survives the tick
        // counter's wrap: from 0xFFFFFFF0 to 0x10 gives 0x20, 32 ms.
        if (search.found || GetTickCount() - start > (DWORD)limitMs ||
            (keepWaiting && !*keepWaiting)) {
            return search.found;
        }
        Sleep(POLL_MS);
    }
}

// True once the handle no longer names a window. A dialog that is merely hidden still counts as
// present.
static bool WaitGone(HWND window, int limitMs) {
    DWORD start = GetTickCount();
    while (IsWindow(window) && GetTickCount() - start <= (DWORD)limitMs) {
        Sleep(POLL_MS);
    }
    return !IsWindow(window);
}

static std::string Utf8(const std::wstring& text) {
    // Large enough for a caption: 127 UTF-16 units take at most 3 bytes each, 381 bytes and the
    // terminator.
    char bytes[512] = "";
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes, sizeof(bytes), nullptr, nullptr);
    return bytes;
}

static std::string Caption(HWND window) {
    wchar_t text[128] = L"";
    /* Without a message: the window's thread may be busy. */
    InternalGetWindowText(window, text, (int)std::size(text));
    return "\"" + Utf8(text) + "\"";
}

struct ThreadDialogs {
    std::vector<HWND> found;
};

// Takes hidden and half-built dialogs too, unlike FindReadyDialog: one that never became ready can
// still keep its modal loop running.
static BOOL CALLBACK CollectDialog(HWND window, LPARAM lParam) {
    if (IsDialogClass(window)) {
        ((ThreadDialogs*)lParam)->found.push_back(window);
    }
    return TRUE;
}

// Closes the thread's dialogs except keep and returns their captions, separated by commas. With A
// owning B and B owning C, the rounds close C, B, then A. A dialog that stays, because it is keep
// or would not close, still counts as owned, so its owners are left open too. Each round either
// removes a window or adds it to stuck, which is what ends the loop.
std::string CloseThreadDialogs(DWORD thread, HWND keep) {
    std::string closed;
    std::vector<HWND> stuck;
    for (;;) {
        ThreadDialogs dialogs;
        // Enumerated afresh each round, since closing one dialog can take others with it or bring
        // up a new one.
        EnumThreadWindows(thread, CollectDialog, (LPARAM)&dialogs);
        /* The innermost first: a nested modal loop keeps its owner's dialog running
           however often that one is ended. */
        HWND innermost = nullptr;
        for (HWND candidate : dialogs.found) {
            bool owns = false;
            for (HWND other : dialogs.found) {
                owns = owns || (other != candidate && GetWindow(other, GW_OWNER) == candidate);
            }
            bool skip = candidate == keep ||
                        std::find(stuck.begin(), stuck.end(), candidate) != stuck.end();
            if (!owns && !skip) {
                innermost = candidate;
                break;
            }
        }
        if (innermost == nullptr) {
            return closed;
        }
        // Read before the cancel, while the window still exists.
        std::string caption = Caption(innermost);
        PostMessageW(innermost, WM_COMMAND, IDCANCEL, 0);
        if (!WaitGone(innermost, STEP_MS)) {
            /* A dialog that ignores its cancel command: EndDialog works from any thread. */
            EndDialog(innermost, IDCANCEL);
            if (!WaitGone(innermost, STEP_MS)) {
                stuck.push_back(innermost);
                caption += " (would not close)";
            }
        }
        closed += (closed.empty() ? "" : ", ") + caption;
    }
}

// Ends the process with exit code 3 instead of failing the test: the script's thread still holds
// references to locals of DriveDialog, so that function must not return or unwind.
[[noreturn]] void AbandonRun(const std::string& what) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    fprintf(stderr, "[  FAILED  ] %s.%s: %s\n", test ? test->test_suite_name() : "?",
            test ? test->name() : "?", what.c_str());
    // TerminateProcess does not flush the C streams.
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    for (;;) {
        Sleep(1000);
    }
}

// Waits for the event while dispatching this thread's messages. The script may be inside a
// SendMessage to a window of this thread, and a plain wait would then block both threads. The 100
// ms timeout lets the limit be tested even when no message arrives.
bool WaitPumping(HANDLE event, DWORD limitMs) {
    DWORD start = GetTickCount();
    while (MsgWaitForMultipleObjects(1, &event, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (GetTickCount() - start > limitMs) {
            return false;
        }
    }
    return true;
}

// Failures are recorded as non-fatal expectations, so the caller still gets the function's result
// to check.
int RunFilterOption(FilterOptionFn filterOption, HWND owner, const char* directory,
                    const std::function<void(HWND)>& script) {
    DriveOutcome outcome;
    int result =
        (int)DriveDialog([&] { return (INT_PTR)filterOption(owner, directory); }, script, &outcome);
    EXPECT_TRUE(outcome.found) << outcome.failure;
    EXPECT_FALSE(outcome.leftOpen) << outcome.failure;
    return result;
}

// The script runs on the driver thread, so fatal assertions in it leave only the script, not the
// test. The result is whatever open returned, even when no dialog was found.
INT_PTR DriveDialog(const std::function<INT_PTR()>& open, const std::function<void(HWND)>& script,
                    DriveOutcome* outcome) {
    DriveOutcome local;
    DWORD dialogThread = GetCurrentThreadId();
    volatile LONG opened = 1;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread driver([&] {
        HWND dialog = WaitForReadyDialog(dialogThread, nullptr, FIND_MS, &opened);
        if (dialog == nullptr) {
            local.failure = "no dialog with its controls was shown within " +
                            std::to_string((int)FIND_MS) + " ms";
            // While open has not returned, a dialog that never became ready may be holding it, so
            // what is there is closed. Once the flag is 0 nothing needs releasing.
            if (opened) {
                std::string closed = CloseThreadDialogs(dialogThread);
                local.failure += closed.empty() ? "" : "; closed " + closed;
            }
        } else {
            local.found = true;
            std::string caption = Caption(dialog);
            script(dialog);
            // A dialog still up would keep open from returning, so it is closed here along with
            // those nested in it.
            if (!WaitGone(dialog, CLOSE_MS)) {
                local.leftOpen = true;
                local.failure = "the dialog " + caption + " was still open " +
                                std::to_string((int)CLOSE_MS) + " ms after its script; closed " +
                                CloseThreadDialogs(dialogThread);
            }
        }
        SetEvent(done);
    });
    INT_PTR result = open();
    // Must come before the wait: if open returned without showing a dialog, the driver would
    // otherwise go on polling for the full FIND_MS.
    InterlockedExchange((LONG*)&opened, 0);
    if (!WaitPumping(done, RETURN_MS)) {
        AbandonRun("the dialog's script did not return within " + std::to_string((int)RETURN_MS) +
                   " ms of the dialog's end");
    }
    // The join comes before local is read, so the driver's writes to it are complete.
    driver.join();
    CloseHandle(done);
    if (outcome) {
        *outcome = local;
    }
    return result;
}

void SetItemText(HWND dialog, int id, const wchar_t* text) {
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, (LPARAM)text);
}

// Yields at most 255 characters, and an empty string when the dialog has no such control.
std::wstring ItemText(HWND dialog, int id) {
    wchar_t text[256] = L"";
    SendMessageW(GetDlgItem(dialog, id), WM_GETTEXT, 256, (LPARAM)text);
    return text;
}

// Goes through the control's own character handling, so an edit control applies its length limit
// and input filter, which WM_SETTEXT bypasses.
void TypeInto(HWND dialog, int id, const wchar_t* text) {
    HWND control = GetDlgItem(dialog, id);
    for (const wchar_t* c = text; *c; c++) {
        SendMessageW(control, WM_CHAR, *c, 1);
    }
}

// Returns after the click has been handled. A button that opens a modal dialog would block the
// script until that dialog ends; use OpenNestedDialog for those.
void ClickButton(HWND dialog, int id) {
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// Posted, so that the keys pass through the dialog's message loop, where Tab, Enter and Escape get
// their meaning; a sent key would go straight to the control. Bits 30 and 31 of the second value
// mark a release of a key that was down.
void PressKey(HWND dialog, int id, WORD key) {
    HWND control = GetDlgItem(dialog, id);
    PostMessageW(control, WM_KEYDOWN, key, 1);
    PostMessageW(control, WM_KEYUP, key, 0xC0000001);
}

void PressCloseBox(HWND dialog) {
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

HWND WaitForNestedDialog(HWND dialog) {
    // The owner filter keeps the outer dialog itself from being taken for the nested one.
    return WaitForReadyDialog(GetWindowThreadProcessId(dialog, nullptr), dialog, FIND_MS);
}

HWND OpenNestedDialog(HWND dialog, int buttonId) {
    // Posted, so this thread is free to look for the dialog while the click handler is still
    // inside its modal loop.
    PostMessageW(GetDlgItem(dialog, buttonId), BM_CLICK, 0, 0);
    return WaitForNestedDialog(dialog);
}

bool WaitUntilClosed(HWND window) {
    return WaitGone(window, CLOSE_MS);
}

static LRESULT CALLBACK OwnerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

OwnerWindow::OwnerWindow() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = OwnerWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"BioTestOwner";
    RegisterClassW(&windowClass); /* fails harmlessly when already registered */
    hwnd = CreateWindowExW(0, L"BioTestOwner", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                           nullptr, nullptr, windowClass.hInstance, nullptr);
}

OwnerWindow::~OwnerWindow() {
    if (hwnd) {
        DestroyWindow(hwnd);
    }
}

/* What was printed into the canvas; empty when it could not be made. */
static Capture Take(const TestCanvas& canvas) {
    Capture capture;
    if (!canvas.Ready()) {
        return capture;
    }
    capture.width = canvas.width;
    capture.height = canvas.height;
    capture.pixels = canvas.Pixels();
    return capture;
}

// The fill colour remains wherever the control paints nothing, which lets a test tell untouched
// pixels from drawn ones.
Capture PrintClient(HWND control, unsigned fill) {
    RECT client;
    GetClientRect(control, &client);
    TestCanvas canvas(client.right, client.bottom, fill);
    if (canvas.Ready()) {
        SendMessageW(control, WM_PRINTCLIENT, (WPARAM)canvas.dc, PRF_CLIENT);
    }
    return Take(canvas);
}

/* A window printed whole (frame and client) into a bitmap of its own size. */
static void PrintWindowInto(HWND window, HDC target, int x, int y) {
    RECT rect;
    GetWindowRect(window, &rect);
    TestCanvas canvas(rect.right - rect.left, rect.bottom - rect.top, 0x808080);
    if (!canvas.Ready()) {
        return;
    }
    SendMessageW(window, WM_PRINT, (WPARAM)canvas.dc, PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT);
    BitBlt(target, x, y, canvas.width, canvas.height, canvas.dc, 0, 0, SRCCOPY);
}

struct PrintChildrenState {
    HDC dc;
    POINT origin; /* the dialog's client origin on the screen */
};

static BOOL CALLBACK PrintChild(HWND child, LPARAM lParam) {
    PrintChildrenState* state = (PrintChildrenState*)lParam;
    RECT rect;
    GetWindowRect(child, &rect);
    // Screen position less the client origin gives the place in the dialog: a left edge at 130
    // with the origin at 110 lands at x = 20.
    PrintWindowInto(child, state->dc, rect.left - state->origin.x, rect.top - state->origin.y);
    return TRUE;
}

/* Each child goes through a bitmap of its own: Wine's controls clip to their own
   client rectangle in device units, so a shifted viewport would clip them away. */
Capture PrintDialog(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    TestCanvas canvas(client.right, client.bottom, 0x808080);
    if (!canvas.Ready()) {
        return Capture();
    }
    /* WM_PRINTCLIENT leaves the background to WM_ERASEBKGND. */
    SendMessageW(dialog, WM_ERASEBKGND, (WPARAM)canvas.dc, 0);
    SendMessageW(dialog, WM_PRINTCLIENT, (WPARAM)canvas.dc, PRF_CLIENT);
    POINT origin = {0, 0};
    ClientToScreen(dialog, &origin);
    PrintChildrenState state = {canvas.dc, origin};
    EnumChildWindows(dialog, PrintChild, (LPARAM)&state);
    return Take(canvas);
}

// Returns an empty string on success, otherwise a message saying what failed.
std::string SavePng(const Capture& capture, const std::string& path) {
    if (capture.width <= 0 || capture.height <= 0) {
        return "nothing was captured";
    }
    long long stride = DibStride(capture.width, 24);
    std::vector<unsigned char> block((size_t)(DIB_HEADER_SIZE + stride * capture.height));
    PackedDib* image = (PackedDib*)block.data();
    DibFillHeader(image, capture.width, capture.height, 24);
    for (int y = 0; y < capture.height; y++) {
        // The rows are stored bottom-up: with a height of 10, y = 0 goes to stored row 9. Within a
        // row the bytes run blue, green, red.
        unsigned char* row = block.data() + DIB_HEADER_SIZE + (capture.height - 1 - y) * stride;
        for (int x = 0; x < capture.width; x++) {
            unsigned p = capture.At(x, y);
            row[3 * x] = (unsigned char)p;
            row[3 * x + 1] = (unsigned char)(p >> 8);
            row[3 * x + 2] = (unsigned char)(p >> 16);
        }
    }
    WCHAR widePath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH) <= 0) {
        return "the path is too long: " + path;
    }
    HRESULT written = WriteImageFile(widePath, image);
    if (FAILED(written)) {
        char code[32];
        snprintf(code, sizeof(code), "0x%08lX", (unsigned long)written);
        return path + ": cannot be written (" + code + ")";
    }
    return "";
}
