/* biohost view: a top-level window that hosts the plug-in as the image host
   does. It owns an image the size of its client area, hands it to FilterProc
   with itself as the host window, and shows the image only once the module's
   completion message has arrived. */
#include <windows.h>
#include <commdlg.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "host.h"
#include "image_file.h"
#include "text_out.h"
#include "../settings/settings.h"

enum {
    CMD_RENDER = 1,
    CMD_OPTIONS,
    CMD_SAVE,
    CMD_EXIT,
    /* Posted by WM_SIZE: a burst of sizes during a drag ends in one render. */
    VIEW_RENDER_QUEUED = WM_APP + 1
};

static const WCHAR VIEW_CLASS[] = L"biohost view";

static FilterProcFn viewFilterProc;
static FilterOptionFn viewFilterOption;
static char viewDirectory[MAX_PATH + 2];
static WCHAR viewTitle[256]; /* the plug-in's, from FilterGetTitle */
static HWND viewWindow;
static PackedDib* shownImage;   /* what the client area shows */
static PackedDib* pendingImage; /* handed to FilterProc, shown on WM_USER */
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
   back from the settings file the module just rendered from. */
static void UpdateWindowTitle(void) {
    LoadSettings(viewDirectory);
    WCHAR text[512];
    _snwprintf(text, sizeof(text) / sizeof(text[0]), L"%ls: month %d-%02d, birth date %d-%02d-%02d",
               viewTitle, BioSettings.viewYear, BioSettings.viewMonth, BioSettings.birthYear,
               BioSettings.birthMonth, BioSettings.birthDay);
    text[sizeof(text) / sizeof(text[0]) - 1] = 0;
    SetWindowTextW(viewWindow, text);
}

static void RenderView(void) {
    RECT client;
    GetClientRect(viewWindow, &client);
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    if (width <= 0 || height <= 0) {
        return; /* minimised: nothing to show */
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
    /* Whatever the image does not cover, until the next render fills it. */
    HBRUSH brush = (HBRUSH)GetStockObject(GRAY_BRUSH);
    RECT right = {width, 0, client.right, client.bottom};
    RECT below = {0, height, width, client.bottom};
    if (right.left < right.right) {
        FillRect(dc, &right, brush);
    }
    if (below.top < below.bottom) {
        FillRect(dc, &below, brush);
    }
    EndPaint(window, &paint);
}

static int HasExtension(const WCHAR* path, const WCHAR* extension) {
    int length = lstrlenW(path), extLength = lstrlenW(extension);
    return length > extLength && lstrcmpiW(path + length - extLength, extension) == 0;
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
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&dialog)) {
        DWORD code = CommDlgExtendedError();
        if (code != 0) {
            ViewError("the save dialog failed (error %lu)", (unsigned long)code);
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
    }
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
    case WM_SIZE:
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
    AppendMenuW(file, MF_STRING, CMD_SAVE, L"Save image &as\x2026");
    AppendMenuW(file, MF_SEPARATOR, 0, NULL);
    AppendMenuW(file, MF_STRING, CMD_EXIT, L"E&xit");
    AppendMenuW(plugin, MF_STRING, CMD_RENDER, L"&Render again\tF5");
    AppendMenuW(plugin, MF_STRING, CMD_OPTIONS, L"&Options\x2026");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)file, L"&File");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)plugin, viewTitle[0] ? viewTitle : L"(untitled plug-in)");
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

/* The window, not yet shown; NULL after saying why. */
static HWND CreateViewWindow(int width, int height) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ViewWindowProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    windowClass.lpszClassName = VIEW_CLASS;
    RegisterClassW(&windowClass);
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, TRUE, 0);
    HMENU menu = CreateViewMenu();
    viewWindow = CreateWindowExW(0, VIEW_CLASS, viewTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                                 NULL, menu, windowClass.hInstance, NULL);
    if (viewWindow == NULL) {
        DestroyMenu(menu);
        Fail("view needs a display: cannot create the window (error %lu)",
             (unsigned long)GetLastError());
        return NULL;
    }
    SizeClientArea(viewWindow, width, height);
    return viewWindow;
}

static int RunViewWindow(void) {
    ShowWindow(viewWindow, SW_SHOWNORMAL);
    UpdateWindow(viewWindow);
    if (!renderQueued) {
        renderQueued = PostMessageW(viewWindow, VIEW_RENDER_QUEUED, 0, 0);
    }
    ACCEL keys[] = {{FVIRTKEY, VK_F5, CMD_RENDER}};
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
        MultiByteToWideChar(CP_ACP, 0, title, -1, viewTitle,
                            (int)(sizeof(viewTitle) / sizeof(viewTitle[0])));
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
