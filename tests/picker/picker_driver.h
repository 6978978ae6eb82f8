#ifndef BIO_PICKER_DRIVER_H
#define BIO_PICKER_DRIVER_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_driver.h"

/* Bounds every wait of a pointer script: a tracking loop that never ends makes the
   wait fail instead of hanging the run. */
enum { WAIT_MS = 10000 };

/* Runs script() on a second thread while open() runs on this one; returns what open()
   returned. Dialogs still open WAIT_MS after the script returned are closed, nested
   ones first, and the test fails naming them. If open() has not returned within
   WATCHDOG_MS, the thread's dialogs are closed; if it still does not come back (a
   tracking loop that never ends holds this thread), the program reports the test as
   failed and exits, since nothing can take the thread back. */
enum { WATCHDOG_MS = 60000 };
INT_PTR RunBeside(const std::function<INT_PTR()>& open, const std::function<void()>& script);

/* A visible dialog of the thread whose caption is the given text, or null after
   WAIT_MS. */
HWND WaitForDialog(DWORD thread, const wchar_t* caption);
/* Cancels every dialog of the thread but keep, e.g. one that a script did not
   recognise, the innermost first. */
void CancelOtherDialogs(DWORD thread, HWND keep);
/* Waits until the window is gone; false after WAIT_MS. */
bool WaitUntilGone(HWND window);
/* Waits until the window's thread handles messages again (no tracking loop runs);
   false after WAIT_MS. */
bool WaitUntilIdle(HWND window);
/* Polls until the predicate holds; false after WAIT_MS. */
bool WaitUntil(const std::function<bool()>& predicate);

/* The six readouts in the order R, G, B, H, S, V, read without a message to the
   dialog's thread, so they can be read while a tracking loop holds it. */
std::vector<std::wstring> Readouts(HWND picker);
std::wstring Joined(const std::vector<std::wstring>& texts);

/* Pointer input as a user gives it: the cursor moved onto a point of a control
   (client coordinates, may lie outside it), the left button pressed and released.
   MovePointer returns once the cursor is reported at the point. */
POINT ScreenPoint(HWND control, int x, int y);
void MovePointer(POINT screen);
void LeftButton(bool down);
/* Presses the left button and waits until started() holds. Wine can take an injected
   press back before the dialog's thread reads the button (its key state is brought in
   line with the X server's, where the button is up), and then no tracking starts; such
   a press is released and made again, as a user would. Returns with the button down. */
bool PressUntil(HWND dialog, const std::function<bool()>& started);

/* A rectangle of the screen as 0xRRGGBB pixels, read until two reads agree. */
Capture CaptureScreen(const RECT& screen);
/* The client area of a control as it shows on the screen. */
Capture CaptureControl(HWND control);

#endif
