/*
 * Runs modal dialogs under test and captures how windows look. DriveDialog keeps the dialog on the
 * calling thread, because a modal call blocks it, while a second thread polls for the window, runs
 * the test's script on it and waits for it to go. The input helpers are meant for that script:
 * some send a message and return once it is handled, others post it and return at once. The print
 * functions draw windows into a TestCanvas and return a Capture, which SavePng writes to disk.
 */
#include "dialog_driver.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <thread>

#include "host/image_file.h"
#include "test_support.h"

struct FindState {
    HWND found;
};

// Enumeration callback: returning FALSE stops at the first match, whose handle goes through
// lParam. #32770 is the window class of system dialogs. A dialog that is still hidden is passed
// over, so the callers' polling goes on until it shows.
static BOOL CALLBACK FindDialogWindow(HWND window, LPARAM lParam) {
    char className[64];
    if (GetClassNameA(window, className, sizeof(className)) && !strcmp(className, "#32770") &&
        IsWindowVisible(window)) {
        ((FindState*)lParam)->found = window;
        return FALSE;
    }
    return TRUE;
}

/* Polling limits: generous, they only keep a broken test from hanging. */
enum { POLL_MS = 10, FIND_POLLS = 3000, CLOSE_POLLS = 1500 };

// The two expectations do not stop the test, so the caller still gets the result when the dialog
// never appeared or had to be cancelled.
int RunFilterOption(FilterOptionFn filterOption, HWND owner, const char* directory,
                    const std::function<void(HWND)>& script) {
    DriveOutcome outcome;
    int result =
        (int)DriveDialog([&] { return (INT_PTR)filterOption(owner, directory); }, script, &outcome);
    EXPECT_TRUE(outcome.found) << "the dialog did not appear";
    EXPECT_FALSE(outcome.leftOpen) << "the dialog did not end by itself";
    return result;
}

INT_PTR DriveDialog(const std::function<INT_PTR()>& open, const std::function<void(HWND)>& script,
                    DriveOutcome* outcome) {
    DriveOutcome local;
    DWORD dialogThread = GetCurrentThreadId();
    // Shared by both threads: it drops to 0 when open() returns, so the driver stops looking for a
    // dialog that can no longer come.
    volatile LONG opened = 1;
    std::thread driver([&] {
        FindState state = {nullptr};
        // With 3000 polls of 10 ms the search lasts at least 30 seconds, unless the dialog shows
        // or open() returns first.
        for (int i = 0; i < FIND_POLLS && state.found == nullptr && opened; i++) {
            EnumThreadWindows(dialogThread, FindDialogWindow, (LPARAM)&state);
            if (state.found == nullptr) {
                Sleep(POLL_MS);
            }
        }
        // No dialog was seen, so the script never runs and found keeps its initial value in the
        // outcome.
        if (state.found == nullptr) {
            return;
        }
        local.found = true;
        script(state.found);
        // The script may have only posted the closing input, so the window gets at least 15
        // seconds (1500 polls of 10 ms) to disappear.
        for (int i = 0; i < CLOSE_POLLS && IsWindow(state.found); i++) {
            Sleep(POLL_MS);
        }
        // The script did not end the dialog. That is recorded, and a cancel command is posted
        // because open() holds the calling thread until the dialog ends.
        if (IsWindow(state.found)) {
            local.leftOpen = true;
            PostMessageW(state.found, WM_COMMAND, IDCANCEL, 0);
        }
    });
    INT_PTR result = open();
    InterlockedExchange((LONG*)&opened, 0);
    // The driver writes to local and uses the script by reference, so it must have finished before
    // local is copied and this function returns.
    driver.join();
    if (outcome) {
        *outcome = local;
    }
    return result;
}

// Sent, not posted: the call returns after the control has taken the text, so a script can check
// the effects on the next line.
void SetItemText(HWND dialog, int id, const wchar_t* text) {
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, (LPARAM)text);
}

std::wstring ItemText(HWND dialog, int id) {
    // Starts empty, so a missing control gives an empty string. Text beyond 255 characters is cut
    // to leave room for the terminator.
    wchar_t text[256] = L"";
    SendMessageW(GetDlgItem(dialog, id), WM_GETTEXT, 256, (LPARAM)text);
    return text;
}

// Sends one WM_CHAR per character straight to the control, so the text is inserted as typing would
// do it, with a change after each character, where SetItemText replaces everything at once.
void TypeInto(HWND dialog, int id, const wchar_t* text) {
    HWND control = GetDlgItem(dialog, id);
    for (const wchar_t* c = text; *c; c++) {
        SendMessageW(control, WM_CHAR, *c, 1);
    }
}

// Returns only after the button's handler has run. For a button that opens a modal dialog this
// would block until that dialog ends; OpenNestedDialog is for those.
void ClickButton(HWND dialog, int id) {
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// Posted so that the keys pass through the dialog's message loop, where Enter and Escape are
// turned into button commands. Sent straight to the control they would bypass that step.
void PressKey(HWND dialog, int id, WORD key) {
    HWND control = GetDlgItem(dialog, id);
    PostMessageW(control, WM_KEYDOWN, key, 1);
    PostMessageW(control, WM_KEYUP, key, 0xC0000001);
}

void PressCloseBox(HWND dialog) {
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

struct NestedSearch {
    HWND owner;
    HWND found;
};

// The owner test tells the nested dialog from the outer one, which is also a visible dialog on the
// same thread. FindDialogWindow is called directly for the class and visibility tests.
static BOOL CALLBACK FindNestedDialog(HWND window, LPARAM lParam) {
    NestedSearch* search = (NestedSearch*)lParam;
    if (GetWindow(window, GW_OWNER) == search->owner) {
        FindState state = {nullptr};
        FindDialogWindow(window, (LPARAM)&state);
        if (state.found) {
            search->found = window;
            return FALSE;
        }
    }
    return TRUE;
}

HWND OpenNestedDialog(HWND dialog, int buttonId) {
    // Posted because the click's handler stays inside the nested modal dialog; a sent click would
    // hold up the script that has to drive it.
    PostMessageW(GetDlgItem(dialog, buttonId), BM_CLICK, 0, 0);
    NestedSearch search = {dialog, nullptr};
    DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
    for (int i = 0; i < FIND_POLLS && search.found == nullptr; i++) {
        EnumThreadWindows(thread, FindNestedDialog, (LPARAM)&search);
        if (search.found == nullptr) {
            Sleep(POLL_MS);
        }
    }
    // Null when no nested dialog showed within the polling limit, so callers must test it.
    return search.found;
}

// True at once when the window is already gone; false if it still exists after at least 15
// seconds.
bool WaitUntilClosed(HWND window) {
    for (int i = 0; i < CLOSE_POLLS && IsWindow(window); i++) {
        Sleep(POLL_MS);
    }
    return !IsWindow(window);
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
    // Created without WS_VISIBLE, so it stays hidden and only serves as an owner. hwnd is null if
    // creation fails, which tests check before use.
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

// A client rectangle starts at 0,0, so right and bottom are its size. Pixels the control leaves
// unpainted keep the fill colour.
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
    // Turns the screen position into one inside the dialog's client area: a child at 110,220 with
    // the client origin at 100,200 is drawn at 10,20.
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

// Returns an empty string on success, otherwise a message, so a test can compare the result with
// "".
std::string SavePng(const Capture& capture, const std::string& path) {
    if (capture.width <= 0 || capture.height <= 0) {
        return "nothing was captured";
    }
    // Rows of a DIB are padded to a multiple of four bytes. The 64-bit type keeps stride times
    // height from overflowing an int.
    long long stride = DibStride(capture.width, 24);
    std::vector<unsigned char> block((size_t)(DIB_HEADER_SIZE + stride * capture.height));
    PackedDib* image = (PackedDib*)block.data();
    DibFillHeader(image, capture.width, capture.height, 24);
    for (int y = 0; y < capture.height; y++) {
        // DIB rows are stored bottom up: in an image 100 high, y = 0 goes to row 99 of the block.
        unsigned char* row = block.data() + DIB_HEADER_SIZE + (capture.height - 1 - y) * stride;
        for (int x = 0; x < capture.width; x++) {
            unsigned p = capture.At(x, y);
            // A DIB pixel is stored blue, green, red, so 0x112233 becomes the bytes 33, 22, 11.
            row[3 * x] = (unsigned char)p;
            row[3 * x + 1] = (unsigned char)(p >> 8);
            row[3 * x + 2] = (unsigned char)(p >> 16);
        }
    }
    char error[MAX_PATH + 128] = "";
    if (!WriteImageFile(path.c_str(), image, error, sizeof(error))) {
        return error;
    }
    return "";
}
