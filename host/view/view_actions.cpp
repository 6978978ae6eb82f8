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
#include "../language.h"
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
    _snwprintf(text, std::size(text), Text(IDS_VIEW_TITLE), view->title, BioSettings.viewYear,
               BioSettings.viewMonth, BioSettings.birthYear, BioSettings.birthMonth,
               BioSettings.birthDay);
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

static FILETIME SettingsWritten(const ViewState* view) {
    WCHAR path[PATH_UNITS];
    SettingsFilePath(&view->dir, path, std::size(path));
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
        return FILETIME();
    }
    return data.ftLastWriteTime;
}

void WatchSettings(ViewState* view) {
    /* Not while a modal dialog or box of the window runs (they disable it):
       the module's settings dialog keeps its unsaved edits in the module's
       settings, which a render would load over. The next tick catches up. */
    if (!IsWindowEnabled(view->window)) {
        return;
    }
    FILETIME written = SettingsWritten(view);
    if (view->shownImage != NULL && CompareFileTime(&written, &view->settingsSeen) != 0) {
        RenderView(view);
    }
}

int TodayColumn(const ViewState* view) {
    const PackedDib* image = view->shownImage;
    if (image == NULL || image->biWidth < 2) {
        return -1;
    }
    SYSTEMTIME today;
    GetLocalTime(&today);
    const MonthReport* r = &view->report;
    if (today.wYear != r->month[0] || today.wMonth != ReportMonth(r) || today.wDay > r->monthDays) {
        return -1;
    }
    /* The middle of the day: the column where t is day - 1/2. */
    double x = ((double)today.wDay - 0.5) / 31.0 * (double)(image->biWidth - 1);
    return (int)(x + 0.5);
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
        ViewError(view, Text(IDS_VIEW_NO_MEMORY), width, height);
        return;
    }
    /* Taken before the module reads the file: a write during the render is
       seen by the next tick, and a render that fails is not retried on
       every tick. */
    view->settingsSeen = SettingsWritten(view);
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
            ViewError(view, Text(IDS_VIEW_NOT_DRAWN), result);
        }
        return;
    }
    view->renderFailed = 0;
    UpdateWindowTitle(view);
    UpdateStatus(view);
    Print(TEXT_OUT, Text(IDS_VIEW_RENDERED), width, height);
}

void SaveImageAs(ViewState* view) {
    if (view->shownImage == NULL) {
        ViewError(view, L"%ls", Text(IDS_VIEW_NOTHING_TO_SAVE));
        return;
    }
    WCHAR file[MAX_PATH] = L"chart.png";
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = view->window;
    /* Each type's name, then its pattern, each ending in a NUL; and a NUL. */
    const WCHAR* pieces[] = {Text(IDS_VIEW_FILTER_PNG), L"*.png", Text(IDS_VIEW_FILTER_BMP),
                             L"*.bmp", L""};
    WCHAR filter[256];
    size_t used = 0;
    for (const WCHAR* piece : pieces) {
        int length = lstrlenW(piece);
        if (used + (size_t)length + 1 >= std::size(filter)) {
            break;
        }
        CopyMemory(filter + used, piece, ((size_t)length + 1) * sizeof(WCHAR));
        used += (size_t)length + 1;
    }
    filter[used] = 0;
    dialog.lpstrFilter = filter;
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
            ViewError(view, Text(IDS_VIEW_SAVE_DIALOG_FAILED), (unsigned long)code);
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
        ViewError(view, Text(IDS_VIEW_NOT_WRITTEN), ShownPath(file), SystemMessage((DWORD)written));
    } else {
        Print(TEXT_OUT, Text(IDS_VIEW_SAVED), ShownPath(file), view->shownImage->biWidth,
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
        ViewError(view, Text(IDS_VIEW_MONTH_NOT_SAVED), ShownPath(file));
        return;
    }
    RenderView(view);
}

void OpenOptions(ViewState* view) {
    view->plugin.filterOption(view->window, view->dir.module);
    RenderView(view);
}

void ShowKeys(ViewState* view) {
    MessageBoxW(view->window, Text(IDS_VIEW_KEYS), Text(IDS_VIEW_KEYS_CAPTION),
                MB_OK | MB_ICONINFORMATION);
}
