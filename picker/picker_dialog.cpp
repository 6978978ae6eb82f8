#include "picker.h"

#include <stdio.h>

#include "../image/crt_math.h"
#include "../resources/module_instance.h"
#include "../resources/resource.h"
#include "../ui/dialog_services.h"

/* A readout: its control, its format and the value it shows. */
struct Readout {
    int id;
    const char* format;
    PickerField field;
    int percent; /* shown as field * 100 / 255 */
};

static const Readout READOUTS[] = {
    {IDC_PICK_RED_TEXT, "R:%3d", &PickerColorRecord::red, 1},
    {IDC_PICK_GREEN_TEXT, "G:%3d", &PickerColorRecord::green, 1},
    {IDC_PICK_BLUE_TEXT, "B:%3d", &PickerColorRecord::blue, 1},
    {IDC_PICK_HUE_TEXT, "H:%3d", &PickerColorRecord::hue, 0},
    {IDC_PICK_SAT_TEXT, "S:%3d", &PickerColorRecord::sat, 1},
    {IDC_PICK_VAL_TEXT, "V:%3d", &PickerColorRecord::val, 1},
};

static int ClampByte(long long value) {
    return value <= 0 ? 0 : value >= 255 ? 255 : (int)value;
}

void WheelPointColour(int x, int y, int r, int* hue, int* sat) {
    int dx = x - r;
    int dy = y - r;
    /* Degrees are truncated before the 180 is added, so the left of the centre
       row gives 360 where the painted wheel gives 360 too, and a point just
       above it 1 rather than 0. */
    *hue = (int)(CrtAtan2(dy, dx) * 57.29577951308232) + 180;
    long long distance = (long long)CrtSqrt((double)dx * dx + (double)dy * dy);
    *sat = ClampByte(distance * 255 / r);
}

int ValueBarPointValue(int y, int h) {
    return ClampByte(255LL * (h - 1 - (long long)y) / (h - 1));
}

int ChannelBarPointValue(int x, int w) {
    return ClampByte(255LL * x / (w - 1));
}

void RefreshControl(HWND window) {
    InvalidateRect(window, NULL, FALSE);
    UpdateWindow(window);
}

/* The readouts whose value differs from the one `shown` held (all of them
   without one). */
static void ShowReadoutsChanged(HWND dialog, const PickerColorRecord* shown) {
    for (const Readout& readout : READOUTS) {
        int value = PickerColor.*readout.field;
        int before = shown != NULL ? shown->*readout.field : 0;
        if (readout.percent) {
            value = value * 100 / 255;
            before = before * 100 / 255;
        }
        if (shown != NULL && value == before) {
            continue;
        }
        char text[256];
        snprintf(text, sizeof(text), readout.format, value);
        SetWindowTextA(GetDlgItem(dialog, readout.id), text);
    }
}

void ShowReadouts(HWND dialog) {
    ShowReadoutsChanged(dialog, NULL);
}

void PaintPicker(HWND dialog) {
    /* The dialog draws nothing itself; this only validates it. */
    PAINTSTRUCT paint;
    BeginPaint(dialog, &paint);
    EndPaint(dialog, &paint);
    /* Each control paints its plain look first, then the surface goes over it. */
    RefreshControl(GetDlgItem(dialog, IDC_PICK_WHEEL));
    PaintHueWheel(dialog);
    RefreshControl(GetDlgItem(dialog, IDC_PICK_VALUE));
    PaintValueBar(dialog);
    for (int channel = 0; channel < 3; channel++) {
        RefreshControl(GetDlgItem(dialog, CHANNEL_BAR_IDS[channel]));
        PaintChannelBar(dialog, channel);
    }
    DrawMarkers(dialog);
    RefreshControl(GetDlgItem(dialog, IDC_PICK_SWATCH));
    PaintSwatch(dialog);
}

void ShowPickerChange(HWND dialog, const PickerColorRecord& changed, int fromHsv) {
    /* Only what the change moves is drawn again: a marker inverted off and on
       in the same place, a readout set to its own text or the swatch filled
       with its own colour would leave every pixel as it was. */
    PickerColorRecord before = PickerColor;
    PickerColor = changed;
    SyncPickerColor(fromHsv);
    PickerColorRecord after = PickerColor;
    MoveMarkers(dialog, before, after);
    ShowReadoutsChanged(dialog, &before);
    if (before.red != after.red || before.green != after.green || before.blue != after.blue) {
        PaintSwatch(dialog);
    }
}

static int ButtonDown() {
    return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

/* The cursor in the control's client coordinates. */
static POINT CursorIn(HWND control) {
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(control, &point);
    return point;
}

/* The loops poll without dispatching messages and without capturing the mouse,
   so the cursor is read wherever it is until the button is released. */
void TrackWheel(HWND dialog) {
    HWND control = GetDlgItem(dialog, IDC_PICK_WHEEL);
    RECT client;
    GetClientRect(control, &client);
    int r = client.bottom / 2;
    if (r < 1) {
        return;
    }
    ShowCursor(FALSE);
    POINT last = {-1, -1};
    while (ButtonDown()) {
        POINT point = CursorIn(control);
        if (point.x == last.x && point.y == last.y) {
            continue;
        }
        PickerColorRecord changed = PickerColor;
        WheelPointColour(point.x, point.y, r, &changed.hue, &changed.sat);
        if (changed.val == 0) {
            /* A press on black would otherwise show nothing of the wheel. */
            changed.val = 255;
        }
        ShowPickerChange(dialog, changed, 1);
        last = point;
    }
    ShowCursor(TRUE);
}

void TrackValueBar(HWND dialog) {
    HWND control = GetDlgItem(dialog, IDC_PICK_VALUE);
    RECT client;
    GetClientRect(control, &client);
    if (client.bottom < 2) {
        return;
    }
    ShowCursor(FALSE);
    while (ButtonDown()) {
        POINT point = CursorIn(control);
        int v = ValueBarPointValue(point.y, client.bottom);
        if (v == PickerColor.val) {
            continue;
        }
        PickerColorRecord changed = PickerColor;
        changed.val = v;
        ShowPickerChange(dialog, changed, 1);
    }
    ShowCursor(TRUE);
}

void TrackChannelBar(HWND dialog, int channel) {
    HWND control = GetDlgItem(dialog, CHANNEL_BAR_IDS[channel]);
    RECT client;
    GetClientRect(control, &client);
    if (client.right < 2) {
        return;
    }
    PickerField field = CHANNEL_FIELDS[channel];
    ShowCursor(FALSE);
    while (ButtonDown()) {
        POINT point = CursorIn(control);
        int c = ChannelBarPointValue(point.x, client.right);
        if (c == PickerColor.*field) {
            continue;
        }
        PickerColorRecord changed = PickerColor;
        changed.*field = c;
        ShowPickerChange(dialog, changed, 0);
    }
    ShowCursor(TRUE);
}

int PickerHitControl(HWND dialog, POINT screenPoint) {
    static const int SURFACES[] = {IDC_PICK_WHEEL, IDC_PICK_VALUE, IDC_PICK_RED, IDC_PICK_GREEN,
                                   IDC_PICK_BLUE};
    for (int id : SURFACES) {
        RECT rect;
        if (GetWindowRect(GetDlgItem(dialog, id), &rect) && PtInRect(&rect, screenPoint)) {
            return id;
        }
    }
    return 0;
}

void PickerHitTest(HWND dialog) {
    POINT point;
    if (!GetCursorPos(&point)) {
        return;
    }
    switch (PickerHitControl(dialog, point)) {
    case IDC_PICK_WHEEL:
        TrackWheel(dialog);
        break;
    case IDC_PICK_VALUE:
        TrackValueBar(dialog);
        break;
    case IDC_PICK_RED:
        TrackChannelBar(dialog, 0);
        break;
    case IDC_PICK_GREEN:
        TrackChannelBar(dialog, 1);
        break;
    case IDC_PICK_BLUE:
        TrackChannelBar(dialog, 2);
        break;
    default: /* readouts, the swatch, the buttons and the background start nothing */
        break;
    }
}

/* Returns 0 for every message: the dialog manager's own handling runs as well. */
INT_PTR CALLBACK ColorSelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(dialog);
        ShowReadouts(dialog);
        break;
    case WM_PAINT:
        PaintPicker(dialog);
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dialog, 1);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
        }
        break;
    case WM_SYSCOMMAND:
        if (LOWORD(wParam) == SC_CLOSE) {
            EndDialog(dialog, 0);
        }
        break;
    case WM_LBUTTONDOWN:
        /* The press's own coordinates are not used: the hit test reads the cursor. */
        PickerHitTest(dialog);
        break;
    default:
        break;
    }
    return 0;
}

int PickColor(HWND owner) {
    OpenScreenDib(owner);
    RgbToHsv(PickerColor.red, PickerColor.green, PickerColor.blue, &PickerColor.hue,
             &PickerColor.sat, &PickerColor.val);
    /* The Unicode dialog keeps the Korean caption and cancel label legible
       whatever the ANSI code page. */
    INT_PTR result =
        DialogBoxParamW(moduleInstance, L"" IDD_COLORSELDLG, owner, ColorSelDlgProc, 0);
    CloseScreenDib();
    /* -1 (no dialog) is no confirmation. */
    return result == 1 ? 1 : 0;
}
