/* biohost view: a top-level window that hosts the plug-in as the image host
   does. It owns an image the size of its client area above the status bar,
   hands it to FilterProc with itself as the host window, and shows the image
   only once the module's completion message has arrived. The status bar reads
   the chart under the pointer with the module's own calendar and curve code. */
#include <windows.h>
#include <commdlg.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "host.h"
#include "image_file.h"
#include "month_report.h"
#include "text_out.h"
#include "../chart/chart.h"
#include "../resources/resource.h"
#include "../settings/settings.h"

enum {
    CMD_RENDER = 1,
    CMD_OPTIONS,
    CMD_SAVE,
    CMD_EXIT,
    CMD_PREVIOUS_MONTH,
    CMD_NEXT_MONTH,
    CMD_THIS_MONTH,
    CMD_HELP,
    /* Posted by WM_SIZE: a burst of sizes during a drag ends in one render. */
    VIEW_RENDER_QUEUED = WM_APP + 1
};

/* The years the settings dialog accepts for the month shown. */
enum { FIRST_YEAR = 1, LAST_YEAR = 3000 };

/* The status bar: two lines of text inset in a strip under the image. */
enum { STATUS_LINES = 2, STATUS_PAD = 3, STATUS_MARGIN = 4 };

static const WCHAR VIEW_CLASS[] = L"biohost view";
static const DWORD VIEW_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

static FilterProcFn viewFilterProc;
static FilterOptionFn viewFilterOption;
static char viewDirectory[MAX_PATH + 2];
static WCHAR viewTitle[256]; /* the plug-in's, from its string resource, else FilterGetTitle's */
static HWND viewWindow;
static HWND viewStatus;         /* the status bar's text control */
static int statusHeight;        /* rows of the strip under the image */
static MonthReport shownReport; /* the numbers of the chart shown */
static int pointerInside, pointerX, pointerY, trackingLeave;
static WCHAR lastSaveFolder[MAX_PATH]; /* where the save dialog opens */
static PackedDib* shownImage;          /* what the client area shows */
static PackedDib* pendingImage;        /* handed to FilterProc, shown on WM_USER */
static int renderQueued;
static int viewFailed; /* a render that did not complete */

/* Reports a problem in the window and on stderr, so both a user at the
   screen and a script that started biohost see it. */
static void ViewError(const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    Fail("%s", message);
    WCHAR wide[512];
    if (WideOfText(message, wide, (int)(sizeof(wide) / sizeof(wide[0]))) > 0) {
        MessageBoxW(viewWindow, wide, L"biohost", MB_OK | MB_ICONWARNING);
    }
}

/* The title bar names the month and the birth date of the chart shown, read
   back from the settings file the module just rendered from; the status bar's
   numbers come from the same reading. */
static void UpdateWindowTitle(void) {
    LoadSettings(viewDirectory);
    BuildReport(&shownReport);
    WCHAR text[512];
    _snwprintf(text, sizeof(text) / sizeof(text[0]), L"%ls: month %d-%02d, birth date %d-%02d-%02d",
               viewTitle, BioSettings.viewYear, BioSettings.viewMonth, BioSettings.birthYear,
               BioSettings.birthMonth, BioSettings.birthDay);
    text[sizeof(text) / sizeof(text[0]) - 1] = 0;
    SetWindowTextW(viewWindow, text);
}

/* printf at *used into text, which stays terminated; a text that fills it
   is cut short. */
static void Append(char* text, size_t size, size_t* used, const char* format, ...) {
    if (*used + 1 >= size) {
        return;
    }
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text + *used, size - *used, format, args);
    va_end(args);
    if (n > 0) {
        *used += (size_t)n < size - *used ? (size_t)n : size - *used - 1;
    }
}

/* The month shown, brought into the range the dialog keeps, for its dates. */
static int ShownMonth(void) {
    return ClampMonth(shownReport.month[1]);
}

/* "Tue 2000-06-13, day 13 of 30" and the three values at t days from the
   chart's left edge, as the curves are drawn there. */
static void DayStatus(double t, char* text, size_t size) {
    const MonthReport* r = &shownReport;
    int month = ShownMonth();
    /* t runs from the start of day 1 to the end of the last day, which is
       where the curves end. */
    int day = (int)t + 1;
    if (day > r->monthDays) {
        day = r->monthDays;
    }
    size_t used = 0;
    Append(text, size, &used, "%s %04d-%02d-%02d, day %d of %d\r\n", WEEKDAY_NAMES[r->weekday[day]],
           r->month[0], month, day, day, r->monthDays);
    for (int c = 0; c < 3; c++) {
        char percent[32];
        FormatPercent(CyclePercent(r, c, t), percent, sizeof(percent));
        Append(text, size, &used, "%s%s %s%%", c == 0 ? "" : "   ", CYCLE_NAMES[c], percent);
    }
    const char* separator = "   crossing zero: ";
    for (int c = 0; c < 3; c++) {
        if (IsCriticalDay(r, c, day)) {
            Append(text, size, &used, "%s%s", separator, CYCLE_NAMES[c]);
            separator = ", ";
        }
    }
}

/* "June 2000: 30 days, day count ..." and each cycle's critical days. */
static void MonthStatus(char* text, size_t size) {
    const MonthReport* r = &shownReport;
    const char* monthName = MONTH_NAMES[ShownMonth()];
    size_t used = 0;
    Append(text, size, &used,
           "%s %04d: %d days, day count %d from the birth date %04d-%02d-%02d\r\ncritical days:",
           monthName, r->month[0], r->monthDays, r->dayCount, r->birth[0], r->birth[1],
           r->birth[2]);
    for (int c = 0; c < 3; c++) {
        Append(text, size, &used, "%s %s", c == 0 ? "" : ";", CYCLE_NAMES[c]);
        if (r->criticalCount[c] == 0) {
            Append(text, size, &used, " none");
        }
        /* The month's abbreviation once per cycle: "Jun 7, 18". */
        for (int i = 0; i < r->criticalCount[c]; i++) {
            if (i == 0) {
                Append(text, size, &used, " %.3s %d", monthName, r->critical[c][i]);
            } else {
                Append(text, size, &used, ", %d", r->critical[c][i]);
            }
        }
    }
}

/* The status bar for the pointer's position: the day under it over the chart
   area, the month's summary over the bands, past the curves' end or outside
   the image. */
static void UpdateStatus(void) {
    if (viewStatus == NULL) {
        return;
    }
    char text[512] = "";
    if (shownImage != NULL) {
        int width = shownImage->biWidth, height = shownImage->biHeight;
        int chartTop = 2 * (height / 10);
        /* The column's position in days, as the chart area computes it. */
        double t = ((double)pointerX / (double)(width - 1)) * 31.0;
        if (pointerInside && pointerX >= 0 && pointerX < width && pointerY >= chartTop &&
            pointerY < height && !isnan(t) && t <= shownReport.monthDays) {
            DayStatus(t, text, sizeof(text));
        } else {
            MonthStatus(text, sizeof(text));
        }
    }
    text[sizeof(text) - 1] = '\0';
    WCHAR wide[512], shown[512];
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, (int)(sizeof(wide) / sizeof(wide[0])));
    wide[sizeof(wide) / sizeof(wide[0]) - 1] = 0;
    /* Unchanged text is not set again: the control would repaint and flicker
       at every pointer move within a column. */
    GetWindowTextW(viewStatus, shown, (int)(sizeof(shown) / sizeof(shown[0])));
    if (lstrcmpW(shown, wide) != 0) {
        SetWindowTextW(viewStatus, wide);
    }
}

static void TrackPointer(HWND window, LPARAM lParam) {
    pointerInside = 1;
    pointerX = (short)LOWORD(lParam);
    pointerY = (short)HIWORD(lParam);
    if (!trackingLeave) {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = window;
        trackingLeave = TrackMouseEvent(&track);
    }
    UpdateStatus();
}

static void RenderView(void) {
    RECT client;
    GetClientRect(viewWindow, &client);
    int width = client.right - client.left;
    int height = client.bottom - client.top - statusHeight;
    if (width <= 0 || height <= 0) {
        return; /* minimised, or no room above the status bar */
    }
    pendingImage = CreateHostImage(width, height);
    if (pendingImage == NULL) {
        ViewError("not enough memory for a %dx%d image", width, height);
        return;
    }
    int result = viewFilterProc(viewWindow, pendingImage, 0, viewDirectory);
    if (pendingImage != NULL) {
        /* No completion message: the window keeps the image it had. */
        FreeHostImage(pendingImage);
        pendingImage = NULL;
        /* Said once until a render succeeds; set first, as the message box
           runs a message loop that may start another render. */
        int sayIt = !viewFailed;
        viewFailed = 1;
        if (sayIt) {
            ViewError("FilterProc returned %d without its completion message: the image was "
                      "not drawn",
                      result);
        }
        return;
    }
    viewFailed = 0;
    UpdateWindowTitle();
    UpdateStatus();
    PrintText(TEXT_OUT, "rendered %dx%d\n", width, height);
}

static void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    int width = 0, height = 0;
    if (shownImage != NULL) {
        width = shownImage->biWidth;
        height = shownImage->biHeight;
        SetDIBitsToDevice(dc, 0, 0, (DWORD)width, (DWORD)height, 0, 0, 0, (UINT)height,
                          (const BYTE*)shownImage + DIB_HEADER_SIZE, (const BITMAPINFO*)shownImage,
                          DIB_RGB_COLORS);
    }
    /* Whatever the image does not cover, until the next render fills it; the
       status bar's strip around its text control. */
    int imageBottom = client.bottom - statusHeight;
    if (imageBottom < 0) {
        imageBottom = 0;
    }
    HBRUSH brush = (HBRUSH)GetStockObject(GRAY_BRUSH);
    RECT right = {width, 0, client.right, imageBottom};
    RECT below = {0, height, width, imageBottom};
    RECT strip = {0, imageBottom, client.right, client.bottom};
    if (right.left < right.right && right.top < right.bottom) {
        FillRect(dc, &right, brush);
    }
    if (below.top < below.bottom) {
        FillRect(dc, &below, brush);
    }
    if (strip.top < strip.bottom) {
        FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
    }
    EndPaint(window, &paint);
}

/* The folder part of a saved file's path, for the next save dialog. */
static void RememberSaveFolder(const WCHAR* file) {
    lstrcpynW(lastSaveFolder, file, (int)(sizeof(lastSaveFolder) / sizeof(lastSaveFolder[0])));
    WCHAR* slash = wcsrchr(lastSaveFolder, L'\\');
    if (slash == NULL) {
        lastSaveFolder[0] = 0;
    } else {
        slash[1] = 0;
    }
}

static void SaveImageAs(void) {
    if (shownImage == NULL) {
        ViewError("there is no image to save yet");
        return;
    }
    WCHAR file[MAX_PATH] = L"chart.png";
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = viewWindow;
    dialog.lpstrFilter = L"PNG image (*.png)\0*.png\0BMP image (*.bmp)\0*.bmp\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH - 4; /* room for an extension added below */
    dialog.lpstrDefExt = L"png";
    dialog.lpstrInitialDir = lastSaveFolder[0] ? lastSaveFolder : NULL;
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&dialog)) {
        DWORD code = CommDlgExtendedError();
        if (code != 0) {
            /* Common dialog codes have no system text. */
            ViewError("the save dialog failed (common dialog error 0x%04lX)", (unsigned long)code);
        }
        return;
    }
    /* The writer chooses the format by the extension: give a name without one
       the type chosen in the dialog. */
    if (!HasExtension(file, L".png") && !HasExtension(file, L".bmp")) {
        lstrcatW(file, dialog.nFilterIndex == 2 ? L".bmp" : L".png");
    }
    char error[MAX_PATH * 2 + 128];
    if (!WriteImageFile(file, shownImage, error, sizeof(error))) {
        ViewError("%s: %s", TextOfWide(file), error);
    } else {
        PrintText(TEXT_OUT, "saved %s (%dx%d)\n", TextOfWide(file), shownImage->biWidth,
                  shownImage->biHeight);
        RememberSaveFolder(file);
    }
}

/* Stores the month shown as the settings dialog would (the whole record
   loaded, the month changed, the record saved) and renders it: step -1 or 1
   months from the file's month, or 0 for the month of today's date. */
static void ShowMonth(int step) {
    LoadSettings(viewDirectory);
    int year = BioSettings.viewYear, month = ClampMonth(BioSettings.viewMonth);
    year = year < FIRST_YEAR ? FIRST_YEAR : year > LAST_YEAR ? LAST_YEAR : year;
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
    if (year < FIRST_YEAR || year > LAST_YEAR) {
        MessageBeep(MB_OK); /* no month beyond the years the dialog accepts */
        return;
    }
    BioSettings.viewYear = year;
    BioSettings.viewMonth = month;
    if (!SaveSettings(viewDirectory)) {
        char file[MAX_PATH * 2];
        SettingsFilePath(viewDirectory, file, sizeof(file));
        ViewError("cannot write the settings file %s: the month shown stays", ShownPath(file));
        return;
    }
    RenderView();
}

static void ShowHelp(void) {
    static const WCHAR HELP[] =
        L"Page Up\tthe previous month\n"
        L"Page Down\tthe next month\n"
        L"Home\tthe month of today's date\n"
        L"F5\trender again\n"
        L"Ctrl+S\tsave the image (PNG or BMP)\n"
        L"F1\tthis help\n\n"
        L"The month shown is stored in the settings file. The status bar shows the day under "
        L"the pointer with the three cycles in percent; over the bands, the month's critical "
        L"days.";
    MessageBoxW(viewWindow, HELP, L"biohost view: keys", MB_OK | MB_ICONINFORMATION);
}

static LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_USER:
        /* The module's completion message: the pending image is finished. */
        if (pendingImage != NULL) {
            FreeHostImage(shownImage);
            shownImage = pendingImage;
            pendingImage = NULL;
            InvalidateRect(window, NULL, FALSE);
        }
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_MOUSEMOVE:
        TrackPointer(window, lParam);
        return 0;
    case WM_MOUSELEAVE:
        trackingLeave = 0;
        pointerInside = 0;
        UpdateStatus();
        return 0;
    case WM_SIZE:
        if (viewStatus != NULL) {
            int top = (int)HIWORD(lParam) - statusHeight;
            int width = (int)LOWORD(lParam) - 2 * STATUS_MARGIN;
            MoveWindow(viewStatus, STATUS_MARGIN, (top < 0 ? 0 : top) + STATUS_PAD,
                       width < 0 ? 0 : width, statusHeight - 2 * STATUS_PAD, TRUE);
        }
        if (wParam != SIZE_MINIMIZED && !renderQueued) {
            renderQueued = PostMessageW(window, VIEW_RENDER_QUEUED, 0, 0);
        }
        return 0;
    case VIEW_RENDER_QUEUED:
        renderQueued = 0;
        RenderView();
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case CMD_RENDER:
            RenderView();
            break;
        case CMD_OPTIONS:
            viewFilterOption(window, viewDirectory);
            RenderView();
            break;
        case CMD_SAVE:
            SaveImageAs();
            break;
        case CMD_PREVIOUS_MONTH:
            ShowMonth(-1);
            break;
        case CMD_NEXT_MONTH:
            ShowMonth(1);
            break;
        case CMD_THIS_MONTH:
            ShowMonth(0);
            break;
        case CMD_HELP:
            ShowHelp();
            break;
        case CMD_EXIT:
            DestroyWindow(window);
            break;
        default:
            break;
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

static HMENU CreateViewMenu(void) {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU plugin = CreatePopupMenu();
    HMENU month = CreatePopupMenu();
    HMENU help = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, CMD_SAVE, L"Save image &as\x2026\tCtrl+S");
    AppendMenuW(file, MF_SEPARATOR, 0, NULL);
    AppendMenuW(file, MF_STRING, CMD_EXIT, L"E&xit");
    AppendMenuW(plugin, MF_STRING, CMD_RENDER, L"&Render again\tF5");
    AppendMenuW(plugin, MF_STRING, CMD_OPTIONS, L"&Options\x2026");
    AppendMenuW(month, MF_STRING, CMD_PREVIOUS_MONTH, L"&Previous month\tPage Up");
    AppendMenuW(month, MF_STRING, CMD_NEXT_MONTH, L"&Next month\tPage Down");
    AppendMenuW(month, MF_STRING, CMD_THIS_MONTH, L"&This month\tHome");
    AppendMenuW(help, MF_STRING, CMD_HELP, L"&Keys\tF1");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)file, L"&File");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)plugin, viewTitle[0] ? viewTitle : L"(untitled plug-in)");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)month, L"&Month");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)help, L"&Help");
    return bar;
}

/* The settings home, named once. */
static int UserSettingsDir(char* directory, size_t size) {
    if (!SettingsHome(directory, size)) {
        return 0;
    }
    PrintText(TEXT_OUT, "settings: %s\n", ShownPath(directory));
    return 1;
}

/* The window's outer size for a client area of width x height with the menu,
   corrected once the menu bar's real height is known. */
static void SizeClientArea(HWND window, int width, int height) {
    for (int attempt = 0; attempt < 2; attempt++) {
        RECT client, outer;
        GetClientRect(window, &client);
        GetWindowRect(window, &outer);
        int dx = width - (client.right - client.left);
        int dy = height - (client.bottom - client.top);
        if (dx == 0 && dy == 0) {
            return;
        }
        SetWindowPos(window, NULL, 0, 0, outer.right - outer.left + dx,
                     outer.bottom - outer.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

/* The status bar's text control, its strip as high as its lines of the GUI
   font. It takes no pointer input of its own (no SS_NOTIFY), so the window
   sees every move over it. */
static void CreateStatusBar(void) {
    HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    TEXTMETRICW metrics = {};
    HDC dc = GetDC(viewWindow);
    HGDIOBJ oldFont = SelectObject(dc, font);
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, oldFont);
    ReleaseDC(viewWindow, dc);
    statusHeight = STATUS_LINES * metrics.tmHeight + 2 * STATUS_PAD;
    viewStatus =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                        0, 0, 0, 0, viewWindow, NULL, GetModuleHandleW(NULL), NULL);
    if (viewStatus != NULL) {
        SendMessageW(viewStatus, WM_SETFONT, (WPARAM)font, FALSE);
    }
}

/* The window, not yet shown; NULL after saying why. */
static HWND CreateViewWindow(int width, int height) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ViewWindowProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    windowClass.lpszClassName = VIEW_CLASS;
    RegisterClassW(&windowClass);
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, VIEW_STYLE, TRUE, 0);
    HMENU menu = CreateViewMenu();
    viewWindow = CreateWindowExW(0, VIEW_CLASS, viewTitle, VIEW_STYLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                 outer.right - outer.left, outer.bottom - outer.top, NULL, menu,
                                 windowClass.hInstance, NULL);
    if (viewWindow == NULL) {
        DestroyMenu(menu);
        Fail("view needs a display: cannot create the window: %s", SystemMessage(GetLastError()));
        return NULL;
    }
    CreateStatusBar();
    SizeClientArea(viewWindow, width, height + statusHeight);
    return viewWindow;
}

static int RunViewWindow(void) {
    ShowWindow(viewWindow, SW_SHOWNORMAL);
    UpdateWindow(viewWindow);
    if (!renderQueued) {
        renderQueued = PostMessageW(viewWindow, VIEW_RENDER_QUEUED, 0, 0);
    }
    ACCEL keys[] = {{FVIRTKEY, VK_F5, CMD_RENDER},        {FVIRTKEY, VK_PRIOR, CMD_PREVIOUS_MONTH},
                    {FVIRTKEY, VK_NEXT, CMD_NEXT_MONTH},  {FVIRTKEY, VK_HOME, CMD_THIS_MONTH},
                    {FVIRTKEY | FCONTROL, 'S', CMD_SAVE}, {FVIRTKEY, VK_F1, CMD_HELP}};
    HACCEL accelerators = CreateAcceleratorTableW(keys, (int)(sizeof(keys) / sizeof(keys[0])));
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        if (!TranslateAcceleratorW(viewWindow, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    DestroyAcceleratorTable(accelerators);
    FreeHostImage(shownImage);
    shownImage = NULL;
    return 0;
}

int View(int argc, char** argv) {
    static const int sizeLow[] = {1, 1}, sizeHigh[] = {20000, 20000};
    const char* dll = NULL;
    const char* settingsDir = NULL;
    int size[2] = {600, 400};
    for (int i = 2; i < argc; i++) {
        const char* name = argv[i];
        static const char* const names[] = {"--dll", "--settings-dir", "--size", NULL};
        const char* value = OptionValue(argc, argv, &i, names);
        if (value == NULL) {
            return 2;
        }
        if (!strcmp(name, "--dll")) {
            dll = value;
        } else if (!strcmp(name, "--settings-dir")) {
            settingsDir = value;
        } else if (!ParseFields(value, 'x', 2, sizeLow, sizeHigh, size)) {
            Fail("--size %s: expected WxH with W and H from 1 to 20000", value);
            return 2;
        }
    }
    HMODULE module = LoadModule(dll);
    if (module == NULL) {
        return 1;
    }
    int status = 1;
    FilterGetTitleFn getTitle = (FilterGetTitleFn)FindExport(module, "FilterGetTitle");
    viewFilterProc = getTitle ? (FilterProcFn)FindExport(module, "FilterProc") : NULL;
    viewFilterOption = viewFilterProc ? (FilterOptionFn)FindExport(module, "FilterOption") : NULL;
    if (viewFilterOption != NULL) {
        char title[256] = "";
        int first = 0, second = 0;
        getTitle(0, title, &first, &second);
        title[sizeof(title) - 1] = '\0';
        /* The ANSI title loses what the code page cannot hold (Hangul under
           1252): the window takes the module's string resource in UTF-16,
           and the ANSI title only from a plug-in without one. */
        int length = (int)(sizeof(viewTitle) / sizeof(viewTitle[0]));
        if (LoadStringW(module, IDS_TITLE, viewTitle, length) <= 0) {
            MultiByteToWideChar(CP_ACP, 0, title, -1, viewTitle, length);
        }
        /* The window first: without a display that is the one line said, and
           no settings folder is left behind. */
        if (CreateViewWindow(size[0], size[1]) != NULL) {
            int ready = settingsDir != NULL
                            ? PrepareSettingsDir(settingsDir, viewDirectory, sizeof(viewDirectory))
                            : UserSettingsDir(viewDirectory, sizeof(viewDirectory));
            if (ready) {
                status = RunViewWindow();
            } else {
                DestroyWindow(viewWindow);
            }
        }
    }
    FreeLibrary(module);
    return status;
}
