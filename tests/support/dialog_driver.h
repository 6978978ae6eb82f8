#ifndef BIO_DIALOG_DRIVER_H
#define BIO_DIALOG_DRIVER_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "resources/plugin_contract.h"

/* How a driven dialog went. */
struct DriveOutcome {
    bool found = false;    /* the dialog appeared and the script ran */
    bool leftOpen = false; /* the script did not end it: the driver cancelled it */
    std::string failure;   /* what the driver waited for in vain and what it closed */
};

/* Calls open() on this thread. As soon as the dialog that it opens on this thread is
   visible with its controls, script(dialog) runs on a second thread; it must end the
   dialog. Dialogs left open (nested ones included) are cancelled after a while so that
   a broken script cannot hang the run; a script that does not return after the dialog
   ended abandons the run (AbandonRun). The script records what it sees; assertions
   belong to the caller, after the call. */
INT_PTR DriveDialog(const std::function<INT_PTR()>& open, const std::function<void(HWND)>& script,
                    DriveOutcome* outcome);

/* Opens the settings dialog through the given FilterOption (the DLL's export or
   the module's function) on the owner and the directory, runs the script on it
   and checks that the dialog appeared and ended by itself. Returns its result. */
int RunFilterOption(FilterOptionFn filterOption, HWND owner, const char* directory,
                    const std::function<void(HWND)>& script);

/* Script helpers: each returns once the dialog's thread has handled the message. */
void SetItemText(HWND dialog, int id, const wchar_t* text);
std::wstring ItemText(HWND dialog, int id);
/* One WM_CHAR per character, as typing does. */
void TypeInto(HWND dialog, int id, const wchar_t* text);
/* Clicks a push button (BM_CLICK). */
void ClickButton(HWND dialog, int id);
/* A key pressed while the control has the keyboard: goes through the dialog's
   message loop. Does not wait. */
void PressKey(HWND dialog, int id, WORD key);
/* The close box: the system command it sends. Does not wait. */
void PressCloseBox(HWND dialog);
/* Presses a push button that opens a modal dialog owned by this one (posted, as
   the press returns only when the nested dialog ends) and waits for it to show.
   Returns the nested dialog, or null when none appeared. */
HWND OpenNestedDialog(HWND dialog, int buttonId);
/* Waits until a dialog owned by this one is visible with its controls; null when
   none is after a while. */
HWND WaitForNestedDialog(HWND dialog);
/* Waits until the window is gone; false when it is still there after a while. */
bool WaitUntilClosed(HWND window);

/* Ends every dialog of the thread but keep, the innermost (one that owns no other)
   first: cancelled, and ended directly if it ignores that. Returns their captions,
   for a failure message; empty when there were none. */
std::string CloseThreadDialogs(DWORD thread, HWND keep = nullptr);
/* For a thread that cannot be taken back (a loop that never ends holds it): reports
   the current test as failed with the text and ends the process. */
[[noreturn]] void AbandonRun(const std::string& what);
/* Waits for the event while handling this thread's messages, so that a script still
   sending to its windows is answered; false after limitMs. */
bool WaitPumping(HANDLE event, DWORD limitMs);

/* A top-level window of its own class, not shown, to own the dialogs as a host's
   main window does. */
struct OwnerWindow {
    HWND hwnd = nullptr;
    OwnerWindow();
    ~OwnerWindow();
};

/* A 32-bit image of a window's client area or of the whole window. */
struct Capture {
    int width = 0, height = 0;
    std::vector<unsigned> pixels; /* 0xRRGGBB, rows from the top */
    unsigned At(int x, int y) const {
        return pixels[(size_t)y * width + x];
    }
};

/* Has the control paint its client area into a memory bitmap (WM_PRINTCLIENT),
   which reads back the same every run. The bitmap starts out filled with fill. */
Capture PrintClient(HWND control, unsigned fill);
/* The dialog's client area with every child printed into place. Wine cannot
   print a frame, so the caption bar is not part of it. */
Capture PrintDialog(HWND dialog);
/* Writes the capture as a PNG; returns an error text, empty on success. */
std::string SavePng(const Capture& capture, const std::string& path);

#endif
