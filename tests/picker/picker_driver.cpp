/*
 * Runs a modal dialog on the calling thread while a second thread drives it with pointer input and
 * reads back its texts and pixels. RunBeside ties the two together, and its watchdog closes
 * dialogs that stay open too long. The waits poll through WaitUntil with a time limit, so a script
 * has to check their results. Pointer input goes to whatever lies under the pointer, so the
 * pointer is moved before the button is pressed, and the button stays down until it is released.
 */
#include "picker_driver.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <thread>

#include "resources/resource.h"
#include "test_support.h"

enum { POLL_MS = 10 };

INT_PTR RunBeside(const std::function<INT_PTR()>& open, const std::function<void()>& script) {
    DWORD thread = GetCurrentThreadId();
    // Manual reset: a single SetEvent has to satisfy the waits of both the watchdog and the
    // driver, and an automatic reset would release just one of them.
    HANDLE returned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE scriptDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::string leftOpen, heldOpen;
    /* Apart from the script, which may itself be stuck sending to the held thread. */
    std::thread watchdog([&] {
        if (WaitForSingleObject(returned, WATCHDOG_MS) != WAIT_OBJECT_0) {
            heldOpen = CloseThreadDialogs(thread);
            if (WaitForSingleObject(returned, WAIT_MS) != WAIT_OBJECT_0) {
                AbandonRun("the dialog's thread did not come back within " +
                           std::to_string((int)WATCHDOG_MS) + " ms; closed " + heldOpen);
            }
        }
    });
    std::thread driver([&] {
        script();
        /* What the script left open ends here, nested dialogs first. */
        if (WaitForSingleObject(returned, WAIT_MS) != WAIT_OBJECT_0) {
            leftOpen = CloseThreadDialogs(thread);
        }
        // Set after the cleanup, so the calling thread keeps waiting while leftover dialogs are
        // still being closed.
        SetEvent(scriptDone);
    });
    INT_PTR result = open();
    SetEvent(returned);
    if (!WaitPumping(scriptDone, WATCHDOG_MS)) {
        AbandonRun("the script did not return within " + std::to_string((int)WATCHDOG_MS) +
                   " ms of the dialog's end");
    }
    // Both threads use the events and the two strings by reference, so they are joined before the
    // handles close and the strings are read.
    driver.join();
    watchdog.join();
    CloseHandle(scriptDone);
    CloseHandle(returned);
    EXPECT_EQ(leftOpen, "") << "dialogs the script left open, closed after " << (int)WAIT_MS
                            << " ms";
    EXPECT_EQ(heldOpen, "") << "dialogs still open after " << (int)WATCHDOG_MS << " ms";
    return result;
}

// Only the sleeps count towards WAIT_MS, not the time the predicate takes. The last check covers a
// change during the final sleep.
bool WaitUntil(const std::function<bool()>& predicate) {
    for (int waited = 0; waited < WAIT_MS; waited += POLL_MS) {
        if (predicate()) {
            return true;
        }
        Sleep(POLL_MS);
    }
    return predicate();
}

struct DialogSearch {
    const wchar_t* caption;
    HWND found;
};

static BOOL CALLBACK FindCaptioned(HWND window, LPARAM lParam) {
    DialogSearch* search = (DialogSearch*)lParam;
    wchar_t className[64] = L"";
    wchar_t caption[64] = L"";
    GetClassNameW(window, className, 64);
    // Reads the caption without sending a message, so a dialog thread that is busy cannot block
    // the search.
    InternalGetWindowText(window, caption, 64);
    if (!wcscmp(className, L"#32770") && !wcscmp(caption, search->caption) &&
        IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

void CancelOtherDialogs(DWORD thread, HWND keep) {
    CloseThreadDialogs(thread, keep);
}

HWND WaitForDialog(DWORD thread, const wchar_t* caption) {
    DialogSearch search = {caption, nullptr};
    WaitUntil([&] {
        EnumThreadWindows(thread, FindCaptioned, (LPARAM)&search);
        return search.found != nullptr;
    });
    return search.found;
}

bool WaitUntilGone(HWND window) {
    return WaitUntil([&] { return !IsWindow(window); });
}

// WM_NULL asks for nothing; the reply shows that the window's thread is taking messages. False
// after WAIT_MS or when the send fails.
bool WaitUntilIdle(HWND window) {
    DWORD_PTR unused;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, WAIT_MS, &unused) != 0;
}

std::vector<std::wstring> Readouts(HWND picker) {
    static const int IDS[] = {IDC_PICK_RED_TEXT, IDC_PICK_GREEN_TEXT, IDC_PICK_BLUE_TEXT,
                              IDC_PICK_HUE_TEXT, IDC_PICK_SAT_TEXT,   IDC_PICK_VAL_TEXT};
    std::vector<std::wstring> texts;
    for (int id : IDS) {
        wchar_t text[64] = L"";
        InternalGetWindowText(GetDlgItem(picker, id), text, 64);
        texts.push_back(text);
    }
    return texts;
}

std::wstring Joined(const std::vector<std::wstring>& texts) {
    std::wstring all;
    for (const std::wstring& text : texts) {
        // Texts "R: 96" and "G: 96" give "R: 96|G: 96".
        all += (all.empty() ? L"" : L"|") + text;
    }
    return all;
}

POINT ScreenPoint(HWND control, int x, int y) {
    POINT point = {x, y};
    ClientToScreen(control, &point);
    return point;
}

void MovePointer(POINT screen) {
    /* Wine can report the old position for a moment, and pointer events that X
       delivers late can put it back: the position must hold for a while, or a press
       lands where the pointer was. */
    SetCursorPos(screen.x, screen.y);
    int held = 0;
    WaitUntil([&] {
        POINT now;
        GetCursorPos(&now);
        if (now.x == screen.x && now.y == screen.y) {
            // Five matching polls in a row, about 40 ms; one mismatch starts the count again.
            return ++held >= 5;
        }
        held = 0;
        SetCursorPos(screen.x, screen.y);
        return false;
    });
}

void LeftButton(bool down) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof(input));
}

// Returns with the button still down, even on failure, so that a drag can follow; the caller
// releases it. A press that starts nothing within about 1.5 s is released and repeated.
bool PressUntil(HWND dialog, const std::function<bool()>& started) {
    for (int attempt = 0; attempt < 5; attempt++) {
        LeftButton(true);
        for (int waited = 0; waited < 1500; waited += POLL_MS) {
            if (started()) {
                return true;
            }
            Sleep(POLL_MS);
        }
        LeftButton(false);
        WaitUntilIdle(dialog);
        Sleep(100);
    }
    LeftButton(true);
    return WaitUntil(started);
}

static Capture ReadScreen(const RECT& screen) {
    Capture capture;
    int width = screen.right - screen.left, height = screen.bottom - screen.top;
    TestCanvas canvas(width, height, 0xFF00FF);
    if (!canvas.Ready()) {
        return capture;
    }
    HDC dc = GetDC(nullptr);
    BitBlt(canvas.dc, 0, 0, width, height, dc, screen.left, screen.top, SRCCOPY);
    ReleaseDC(nullptr, dc);
    capture.width = width;
    capture.height = height;
    capture.pixels = canvas.Pixels();
    return capture;
}

Capture CaptureScreen(const RECT& screen) {
    /* The window's drawing reaches the screen a moment after it is done. */
    Capture last = ReadScreen(screen);
    for (int tries = 0; tries < 50; tries++) {
        Sleep(50);
        Capture next = ReadScreen(screen);
        // Two equal reads 50 ms apart count as settled. A picture that keeps changing is returned
        // as last read, after 50 tries.
        if (next.pixels == last.pixels) {
            return next;
        }
        last = next;
    }
    return last;
}

Capture CaptureControl(HWND control) {
    RECT client;
    GetClientRect(control, &client);
    // A null target means screen coordinates; the rectangle is converted as its two corner points.
    MapWindowPoints(control, nullptr, (POINT*)&client, 2);
    return CaptureScreen(client);
}
