/* What the view does: render through the plug-in, save the image, step the
   month shown, open the settings dialog and say what went wrong. */
#include <windows.h>
#include <commdlg.h>
#include <stdarg.h>
#include <wchar.h>

#include <iterator>

#include "view_state.h"
#include "view_status.h"
#include "../image_file.h"
#include "../system_message.h"
#include "../text_out.h"
#include "../../chart/chart.h"

void ViewError(ViewState* view, const WCHAR* format, ...) {
    WCHAR message[512];
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(message, std::size(message), format, args);
    va_end(args);
    if (n < 0 || (size_t)n >= std::size(message)) {
        message[std::size(message) - 1] = 0;
    }
    Complain(L"%ls", message);
    MessageBoxW(view->window, message, L"biohost", MB_OK | MB_ICONWARNING);
}

/* The title bar names the month and the birth date of the chart shown, read
   back from the settings file the module just rendered from; the status bar's
   numbers come from the same reading. */
static void UpdateWindowTitle(ViewState* view) {
    LoadSettings(view->dir.module);
    BuildReport(&view->report);
    WCHAR text[512];
    _snwprintf(text, std::size(text), L"%ls: month %d-%02d, birth date %d-%02d-%02d", view->title,
               BioSettings.viewYear, BioSettings.viewMonth, BioSettings.birthYear,
               BioSettings.birthMonth, BioSettings.birthDay);
    text[std::size(text) - 1] = 0;
    SetWindowTextW(view->window, text);
}

void UpdateStatus(ViewState* view) {
    if (view->status == NULL) {
        return;
    }
    WCHAR text[512] = L"", shown[512];
    if (view->shownImage != NULL) {
        PointerPlace pointer = {view->pointerInside, view->pointerX, view->pointerY};
        FormatViewStatus(&view->report, view->shownImage->biWidth, view->shownImage->biHeight,
                         &pointer, text, std::size(text));
    }
    /* Unchanged text is not set again: the control would repaint and flicker
       at every pointer move within a column. */
    GetWindowTextW(view->status, shown, (int)std::size(shown));
    if (lstrcmpW(shown, text) != 0) {
        SetWindowTextW(view->status, text);
    }
}

void RenderView(ViewState* view) {
    RECT client;
    GetClientRect(view->window, &client);
    int width = client.right - client.left;
    int height = client.bottom - client.top - view->statusHeight;
    if (width <= 0 || height <= 0) {
        return; /* minimised, or no room above the status bar */
    }
    view->pendingImage = CreateHostImage(width, height);
    if (view->pendingImage == NULL) {
        ViewError(view, L"not enough memory for a %dx%d image", width, height);
        return;
    }
    int result = view->plugin.filterProc(view->window, view->pendingImage, 0, view->dir.module);
    if (view->pendingImage != NULL) {
        /* No completion message: the window keeps the image it had. */
        FreeHostImage(view->pendingImage);
        view->pendingImage = NULL;
        /* Said once until a render succeeds; set first, as the message box
           runs a message loop that may start another render. */
        int sayIt = !view->renderFailed;
        view->renderFailed = 1;
        if (sayIt) {
            ViewError(view,
                      L"FilterProc returned %d without its completion message: the image was "
                      L"not drawn",
                      result);
        }
        return;
    }
    view->renderFailed = 0;
    UpdateWindowTitle(view);
    UpdateStatus(view);
    Print(TEXT_OUT, L"rendered %dx%d\n", width, height);
}

void SaveImageAs(ViewState* view) {
    if (view->shownImage == NULL) {
        ViewError(view, L"there is no image to save yet");
        return;
    }
    WCHAR file[MAX_PATH] = L"chart.png";
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = view->window;
    dialog.lpstrFilter = L"PNG image (*.png)\0*.png\0BMP image (*.bmp)\0*.bmp\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH - 4; /* room for an extension added below */
    dialog.lpstrDefExt = L"png";
    dialog.lpstrInitialDir = view->saveFolder[0] ? view->saveFolder : NULL;
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&dialog)) {
        DWORD code = CommDlgExtendedError();
        if (code != 0) {
            /* Common dialog codes have no system text. */
            ViewError(view, L"the save dialog failed (common dialog error 0x%04lX)",
                      (unsigned long)code);
        }
        return;
    }
    /* The writer chooses the format by the extension: give a name without one
       the type chosen in the dialog. */
    if (!IsImageFileName(file)) {
        lstrcatW(file, dialog.nFilterIndex == 2 ? L".bmp" : L".png");
    }
    HRESULT written = WriteImageFile(file, view->shownImage);
    if (FAILED(written)) {
        ViewError(view, L"%ls: cannot be written: %ls", ShownPath(file),
                  SystemMessage((DWORD)written));
    } else {
        Print(TEXT_OUT, L"saved %ls (%dx%d)\n", ShownPath(file), view->shownImage->biWidth,
              view->shownImage->biHeight);
        FolderOf(file, view->saveFolder, std::size(view->saveFolder));
    }
}

void ShowMonth(ViewState* view, int step) {
    LoadSettings(view->dir.module);
    int year = BioSettings.viewYear, month = ClampMonth(BioSettings.viewMonth);
    year = year < SETTINGS_FIRST_YEAR  ? SETTINGS_FIRST_YEAR
           : year > SETTINGS_LAST_YEAR ? SETTINGS_LAST_YEAR
                                       : year;
    if (step == 0) {
        SYSTEMTIME today;
        GetLocalTime(&today);
        year = today.wYear;
        month = today.wMonth;
    } else {
        month += step;
        if (month < 1) {
            month = 12;
            year--;
        } else if (month > 12) {
            month = 1;
            year++;
        }
    }
    if (year < SETTINGS_FIRST_YEAR || year > SETTINGS_LAST_YEAR) {
        MessageBeep(MB_OK); /* no month beyond the years the dialog accepts */
        return;
    }
    BioSettings.viewYear = year;
    BioSettings.viewMonth = month;
    if (!SaveSettings(view->dir.module)) {
        WCHAR file[PATH_UNITS];
        SettingsFilePath(&view->dir, file, std::size(file));
        ViewError(view, L"cannot write the settings file %ls: the month shown stays",
                  ShownPath(file));
        return;
    }
    RenderView(view);
}

void OpenOptions(ViewState* view) {
    view->plugin.filterOption(view->window, view->dir.module);
    RenderView(view);
}

void ShowKeys(ViewState* view) {
    static const WCHAR KEYS[] =
        L"Page Up\tthe previous month\n"
        L"Page Down\tthe next month\n"
        L"Home\tthe month of today's date\n"
        L"F5\trender again\n"
        L"Ctrl+S\tsave the image (PNG or BMP)\n"
        L"F1\tthis help\n\n"
        L"The month shown is stored in the settings file. The status bar shows the day under "
        L"the pointer with the three cycles in percent; over the bands, the month's critical "
        L"days.";
    MessageBoxW(view->window, KEYS, L"biohost view: keys", MB_OK | MB_ICONINFORMATION);
}
