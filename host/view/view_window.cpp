/* biohost view: a top-level window that hosts the plug-in as the image host
   does. It owns an image the size of its client area above the status bar,
   hands it to FilterProc with itself as the host window, and shows the image
   only once the module's completion message has arrived. */
#include <windows.h>

#include <iterator>

#include "view_state.h"
#include "../commands/commands.h"
#include "../system_message.h"
#include "../language.h"
#include "../text_out.h"
#include "../../chart/chart.h"

/* The status bar: two lines of text inset in a strip under the image. */
enum { STATUS_LINES = 2, STATUS_PAD = 3, STATUS_MARGIN = 4 };

static const WCHAR VIEW_CLASS[] = L"biohost view";
/* Today's mark: a colour none of the chart's lines has. */
static const COLORREF TODAY_COLOUR = RGB(255, 128, 0);
// WS_CLIPCHILDREN keeps the window's own painting out of the status control, so filling the strip
// in Paint does not wipe its text. CreateViewWindow measures the frame with this same style, so
// the two must stay in step.
static const DWORD VIEW_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

static void TrackPointer(ViewState* view, LPARAM lParam) {
    view->pointerInside = 1;
    // The cast to short keeps the sign: a coordinate left of or above the client area arrives as
    // 0xFFFF for -1, which LOWORD alone would turn into 65535.
    view->pointerX = (short)LOWORD(lParam);
    view->pointerY = (short)HIWORD(lParam);
    // A leave request is used up by the one WM_MOUSELEAVE it brings, whose handler clears the flag
    // so that the next move asks again. The flag holds the call's result, so a failed request is
    // also repeated on the next move.
    if (!view->trackingLeave) {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = view->window;
        view->trackingLeave = TrackMouseEvent(&track);
    }
    UpdateStatus(view);
}

/* Today's column, over the image shown and never in it: a thin line down
   the chart area. */
static void MarkToday(const ViewState* view, HDC dc) {
    int x = TodayColumn(view);
    if (x < 0) {
        return;
    }
    int height = view->shownImage->biHeight;
    HPEN pen = CreatePen(PS_SOLID, 1, TODAY_COLOUR);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // LineTo leaves out its end point, so a line drawn to height still colours the last row,
    // height - 1.
    MoveToEx(dc, x, ChartTop(height), NULL);
    LineTo(dc, x, height);
    // The pen has to leave the device context before it is deleted, as GDI does not delete an
    // object that is still selected.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// The window class has no background brush, so this must cover the whole client area: the image
// and today's mark first, then three rectangles that do not overlap the image. With no image,
// width and height stay 0, so the right rectangle takes everything above the strip and the one
// below is empty.
static void Paint(ViewState* view) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(view->window, &paint);
    RECT client;
    GetClientRect(view->window, &client);
    int width = 0, height = 0;
    const PackedDib* image = view->shownImage;
    if (image != NULL) {
        width = image->biWidth;
        height = image->biHeight;
        SetDIBitsToDevice(dc, 0, 0, (DWORD)width, (DWORD)height, 0, 0, 0, (UINT)height,
                          (const BYTE*)image + DIB_HEADER_SIZE, (const BITMAPINFO*)image,
                          DIB_RGB_COLORS);
        MarkToday(view, dc);
    }
    /* Whatever the image does not cover, until the next render fills it; the
       status bar's strip around its text control. */
    int imageBottom = client.bottom - view->statusHeight;
    // A client area lower than the status bar would give a negative edge; at 0 the strip takes all
    // the height there is.
    if (imageBottom < 0) {
        imageBottom = 0;
    }
    HBRUSH brush = (HBRUSH)GetStockObject(GRAY_BRUSH);
    // For a 600 x 440 client area, a 32-pixel status bar and a 500 x 300 image, imageBottom is
    // 408: right spans x 500 to 600 and y 0 to 408, below spans x 0 to 500 and y 300 to 408, and
    // strip spans y 408 to 440. An image larger than the client area turns right or below inside
    // out, and the tests skip it.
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
    EndPaint(view->window, &paint);
}

// Menu items and accelerator keys share these command ids, so both end up here by way of
// WM_COMMAND.
static void RunCommand(ViewState* view, int command) {
    switch (command) {
    case CMD_RENDER:
        RenderView(view);
        break;
    case CMD_OPTIONS:
        OpenOptions(view);
        break;
    case CMD_SAVE:
        SaveImageAs(view);
        break;
    case CMD_PREVIOUS_MONTH:
        ShowMonth(view, -1);
        break;
    case CMD_NEXT_MONTH:
        ShowMonth(view, 1);
        break;
    case CMD_THIS_MONTH:
        ShowMonth(view, 0);
        break;
    case CMD_HELP:
        ShowKeys(view);
        break;
    case CMD_EXIT:
        DestroyWindow(view->window);
        break;
    default:
        break;
    }
}

// The state reaches the procedure through the last argument of CreateWindowExW and is kept in the
// window's user data from WM_NCCREATE on. Messages sent before that find no state and get default
// handling.
static LRESULT SYSTEM_CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    ViewState* view = (ViewState*)GetWindowLongPtrW(window, GWLP_USERDATA);
    if (message == WM_NCCREATE) {
        view = (ViewState*)((const CREATESTRUCTW*)lParam)->lpCreateParams;
        // Stored here because CreateWindowExW sends further messages before it returns;
        // CreateViewWindow relies on this and does not set the field itself. WM_NCCREATE then goes
        // on to DefWindowProcW, whose result lets the creation continue.
        view->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)view);
    }
    if (view == NULL) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case FILTER_DONE_MESSAGE:
        /* The pending image is finished. */
        if (view->pendingImage != NULL) {
            // Ownership passes from pending to shown: the old image is released, and pendingImage
            // is cleared so that a repeated completion message cannot free the image now on show.
            FreeHostImage(view->shownImage);
            view->shownImage = view->pendingImage;
            view->pendingImage = NULL;
            InvalidateRect(window, NULL, FALSE);
        }
        return 0;
    case WM_PAINT:
        Paint(view);
        return 0;
    case WM_MOUSEMOVE:
        TrackPointer(view, lParam);
        return 0;
    case WM_MOUSELEAVE:
        view->trackingLeave = 0;
        view->pointerInside = 0;
        UpdateStatus(view);
        return 0;
    case WM_SIZE:
        // The first WM_SIZE can arrive while the window is being created, before CreateStatusBar
        // has made the control.
        if (view->status != NULL) {
            // With a 640 x 480 client area and a statusHeight of 32, top is 448 and the control
            // sits at (4, 451), 632 wide and 26 high.
            int top = (int)HIWORD(lParam) - view->statusHeight;
            int width = (int)LOWORD(lParam) - 2 * STATUS_MARGIN;
            MoveWindow(view->status, STATUS_MARGIN, (top < 0 ? 0 : top) + STATUS_PAD,
                       width < 0 ? 0 : width, view->statusHeight - 2 * STATUS_PAD, TRUE);
        }
        // Dragging the border sends a stream of sizes, and the flag folds them into one queued
        // render. It holds PostMessageW's result, so a failed post does not block later ones.
        // Minimizing asks for no render.
        if (wParam != SIZE_MINIMIZED && !view->renderQueued) {
            view->renderQueued = PostMessageW(window, VIEW_RENDER_QUEUED, 0, 0);
        }
        return 0;
    case VIEW_RENDER_QUEUED:
        // Cleared before rendering, so that a size change arriving from here on can queue a render
        // of its own.
        view->renderQueued = 0;
        RenderView(view);
        return 0;
    case WM_COMMAND:
        RunCommand(view, LOWORD(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == SETTINGS_WATCH_TIMER) {
            WatchSettings(view);
        }
        return 0;
    case WM_DESTROY:
        KillTimer(window, SETTINGS_WATCH_TIMER);
        // Ends the loop in RunViewWindow, which ignores the exit code given here.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The popups belong to the bar once appended, and the bar to the window once that is created, so
// only a failed creation has to destroy the menu by hand. The plug-in's title must already be in
// view when this runs.
static HMENU CreateViewMenu(const ViewState* view) {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU plugin = CreatePopupMenu();
    HMENU month = CreatePopupMenu();
    HMENU help = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, CMD_SAVE, Text(IDS_MENU_SAVE));
    AppendMenuW(file, MF_SEPARATOR, 0, NULL);
    AppendMenuW(file, MF_STRING, CMD_EXIT, Text(IDS_MENU_EXIT));
    AppendMenuW(plugin, MF_STRING, CMD_RENDER, Text(IDS_MENU_RENDER));
    AppendMenuW(plugin, MF_STRING, CMD_OPTIONS, Text(IDS_MENU_OPTIONS));
    AppendMenuW(month, MF_STRING, CMD_PREVIOUS_MONTH, Text(IDS_MENU_PREVIOUS));
    AppendMenuW(month, MF_STRING, CMD_NEXT_MONTH, Text(IDS_MENU_NEXT));
    AppendMenuW(month, MF_STRING, CMD_THIS_MONTH, Text(IDS_MENU_THIS_MONTH));
    AppendMenuW(help, MF_STRING, CMD_HELP, Text(IDS_MENU_KEYS));
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)file, Text(IDS_MENU_FILE));
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)plugin,
                view->title[0] ? view->title : Text(IDS_MENU_UNTITLED));
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)month, Text(IDS_MENU_MONTH));
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)help, Text(IDS_MENU_HELP));
    return bar;
}

/* The window's outer size for a client area of width x height with the menu,
   corrected once the menu bar's real height is known. */
static void SizeClientArea(HWND window, int width, int height) {
    // AdjustWindowRectEx allows for a menu of one row. In a narrow window the bar wraps and takes
    // its extra row from the client area: 20 pixels short gives dy 20, and the window grows by
    // that. A new width may change the wrapping again, hence the second pass.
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
static void CreateStatusBar(ViewState* view) {
    HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    TEXTMETRICW metrics = {};
    HDC dc = GetDC(view->window);
    HGDIOBJ oldFont = SelectObject(dc, font);
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, oldFont);
    ReleaseDC(view->window, dc);
    // Two lines of a 13-pixel font give 2 * 13 + 2 * 3 = 32. It is set before the control exists,
    // because WM_SIZE reads it as soon as status is not null.
    view->statusHeight = STATUS_LINES * metrics.tmHeight + 2 * STATUS_PAD;
    // Created without a size; the WM_SIZE that follows from SizeClientArea puts it in place.
    view->status =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                        0, 0, 0, 0, view->window, NULL, GetModuleHandleW(NULL), NULL);
    if (view->status != NULL) {
        SendMessageW(view->status, WM_SETFONT, (WPARAM)font, FALSE);
    }
}

/* The window, not yet shown; 0 after saying why. */
static int CreateViewWindow(ViewState* view, int width, int height) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ViewWindowProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    windowClass.lpszClassName = VIEW_CLASS;
    RegisterClassW(&windowClass);
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, VIEW_STYLE, TRUE, 0);
    HMENU menu = CreateViewMenu(view);
    HWND window = CreateWindowExW(0, VIEW_CLASS, view->title, VIEW_STYLE, CW_USEDEFAULT,
                                  CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                                  NULL, menu, windowClass.hInstance, view);
    if (window == NULL) {
        DestroyMenu(menu);
        Complain(Text(IDS_VIEW_NO_DISPLAY), SystemMessage(GetLastError()));
        return 0;
    }
    CreateStatusBar(view);
    // The requested size is the image's alone, so the strip's height is added to it.
    SizeClientArea(window, width, height + view->statusHeight);
    return 1;
}

static int RunViewWindow(ViewState* view) {
    ShowWindow(view->window, SW_SHOWNORMAL);
    UpdateWindow(view->window);
    // Showing the window normally queues a render through WM_SIZE; this covers the case where none
    // is waiting.
    if (!view->renderQueued) {
        view->renderQueued = PostMessageW(view->window, VIEW_RENDER_QUEUED, 0, 0);
    }
    SetTimer(view->window, SETTINGS_WATCH_TIMER, SETTINGS_WATCH_MS, NULL);
    ACCEL keys[] = {{FVIRTKEY, VK_F5, CMD_RENDER},        {FVIRTKEY, VK_PRIOR, CMD_PREVIOUS_MONTH},
                    {FVIRTKEY, VK_NEXT, CMD_NEXT_MONTH},  {FVIRTKEY, VK_HOME, CMD_THIS_MONTH},
                    {FVIRTKEY | FCONTROL, 'S', CMD_SAVE}, {FVIRTKEY, VK_F1, CMD_HELP}};
    HACCEL accelerators = CreateAcceleratorTableW(keys, (int)std::size(keys));
    MSG message;
    // Stops at WM_QUIT, which returns 0, and on an error, which returns -1.
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        // A translated key has already been delivered as WM_COMMAND; dispatching it as well would
        // handle it twice.
        if (!TranslateAcceleratorW(view->window, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    DestroyAcceleratorTable(accelerators);
    FreeHostImage(view->shownImage);
    view->shownImage = NULL;
    return EXIT_DONE;
}

int RunView(const Arguments* arguments) {
    // Static storage starts out zeroed, and the window procedure depends on that: null images and
    // status control, and no render queued.
    static ViewState view;
    const OptionValue* size = &arguments->option[OPT_SIZE];
    int width = size->given ? size->number[0] : DEFAULT_IMAGE_WIDTH;
    int height = size->given ? size->number[1] : DEFAULT_IMAGE_HEIGHT;
    if (!LoadPlugin(arguments->option[OPT_DLL].text, NEEDS_ALL, &view.plugin)) {
        return EXIT_FAILED;
    }
    int status = EXIT_FAILED;
    // The title is read before the window is made, since both the caption and the plug-in's menu
    // use it.
    PluginTitleWide(&view.plugin, view.title, (int)std::size(view.title));
    /* The window first: without a display that is the one line said, and no
       settings folder is left behind. */
    if (CreateViewWindow(&view, width, height)) {
        const WCHAR* given = arguments->option[OPT_SETTINGS_DIR].text;
        if (OpenSettingsDir(given, &view.dir)) {
            // The folder is announced only when the user did not name one.
            if (given == NULL) {
                Print(TEXT_OUT, Text(IDS_VIEW_SETTINGS), ShownPath(view.dir.path));
            }
            status = RunViewWindow(&view);
        } else {
            DestroyWindow(view.window);
        }
    }
    // Comes last, on every path after a successful load, once the message loop has ended or the
    // window could not be used.
    FreePlugin(&view.plugin);
    return status;
}
