#include "picker.h"

#include "../dialogs/dialogs.h"
#include "../image/crt_math.h"
#include "../resources/resource.h"

/* Row buffers, one per kind of surface. Rows wider than their buffer are cut
   at its end; BlitRow shows at most the staging width anyway. */
enum { WHEEL_ROW_PIXELS = 1666, VALUE_ROW_PIXELS = 1666, CHANNEL_ROW_PIXELS = 3333 };
static PixelRow WheelRow[3 * WHEEL_ROW_PIXELS];
static PixelRow ValueRow[3 * VALUE_ROW_PIXELS];
static PixelRow ChannelRow[3 * CHANNEL_ROW_PIXELS];

const int CHANNEL_BAR_IDS[3] = {IDC_PICK_RED, IDC_PICK_GREEN, IDC_PICK_BLUE};
const PickerField CHANNEL_FIELDS[3] = {&PickerColorRecord::red, &PickerColorRecord::green,
                                       &PickerColorRecord::blue};

static int RowPixels(int width, int capacity) {
    return width < capacity ? width : capacity;
}

void WheelPixel(int x, int y, int r, unsigned char* pixel) {
    int dx = x - r;
    int dy = y - r;
    int d2 = dx * dx + dy * dy;
    if (d2 >= r * r) {
        pixel[0] = pixel[1] = pixel[2] = 180;
        return;
    }
    /* Here the 180 is added before truncating; the wheel tracking adds it after. */
    int hue = (int)(CrtAtan2(dy, dx) * 57.29577951308232 + 180.0);
    int sat = (int)(CrtSqrt(d2) / r * 255.0);
    int red, green, blue;
    HsvToRgb(hue, sat, 255, &red, &green, &blue);
    pixel[0] = (unsigned char)blue;
    pixel[1] = (unsigned char)green;
    pixel[2] = (unsigned char)red;
}

int ValueBarLevel(int y, int h) {
    return 255 - (255 * y) / (h - 1);
}

int ChannelBarLevel(int x, int w) {
    return (255 * x) / (w - 1);
}

POINT WheelMarkerCentre(int hue, int sat, int r) {
    double a = (hue - 180) * 0.017453292519943295;
    POINT centre;
    centre.x = (LONG)(CrtCos(a) * sat * r * 0.00392156862745098 + r);
    centre.y = (LONG)(CrtSin(a) * sat * r * 0.00392156862745098 + r);
    return centre;
}

int ValueMarkerRow(int val, int h) {
    return h - (h * val) / 255;
}

int ChannelMarkerColumn(int c, int w) {
    return ((w - 1) * c) / 255;
}

void PaintHueWheel(HWND dialog) {
    HWND control = GetDlgItem(dialog, IDC_PICK_WHEEL);
    RECT client;
    if (!GetClientRect(control, &client)) {
        return;
    }
    int w = client.right;
    int h = client.bottom;
    HDC dc = GetDC(control);
    if (dc == NULL) {
        return;
    }
    /* A static shares its parent's clipping, so the control's edges are set here. */
    HRGN clip = CreateRectRgn(0, 0, w, h);
    SelectClipRgn(dc, clip);
    int r = h / 2;
    int n = RowPixels(w, WHEEL_ROW_PIXELS);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < n; x++) {
            WheelPixel(x, y, r, WheelRow + 3 * x);
        }
        BlitRow(dc, y, 0, n - 1, WheelRow);
    }
    SelectClipRgn(dc, NULL);
    ReleaseDC(control, dc);
    DeleteObject(clip);
}

void PaintValueBar(HWND dialog) {
    HWND control = GetDlgItem(dialog, IDC_PICK_VALUE);
    RECT client;
    if (!GetClientRect(control, &client) || client.bottom < 2) {
        return;
    }
    int h = client.bottom;
    int n = RowPixels(client.right, VALUE_ROW_PIXELS);
    HDC dc = GetDC(control);
    if (dc == NULL) {
        return;
    }
    for (int y = 0; y < h; y++) {
        int level = ValueBarLevel(y, h);
        FillPixelRow(ValueRow, n, level, level, level);
        BlitRow(dc, y, 0, n - 1, ValueRow);
    }
    ReleaseDC(control, dc);
}

void PaintChannelBar(HWND dialog, int channel) {
    HWND control = GetDlgItem(dialog, CHANNEL_BAR_IDS[channel]);
    RECT client;
    if (!GetClientRect(control, &client) || client.right < 2) {
        return;
    }
    int w = client.right;
    int n = RowPixels(w, CHANNEL_ROW_PIXELS);
    /* Bytes are blue, green, red: red sits at byte 2. */
    int byte = 2 - channel;
    for (int x = 0; x < n; x++) {
        PixelRow* pixel = ChannelRow + 3 * x;
        pixel[0] = pixel[1] = pixel[2] = 0;
        pixel[byte] = (PixelRow)ChannelBarLevel(x, w);
    }
    HDC dc = GetDC(control);
    if (dc == NULL) {
        return;
    }
    for (int y = 0; y < client.bottom; y++) {
        BlitRow(dc, y, 0, n - 1, ChannelRow);
    }
    ReleaseDC(control, dc);
}

void InvertLine(HDC dc, int x1, int y1, int x2, int y2) {
    HPEN pen = CreatePen(PS_DOT, 0, RGB(0, 0, 0));
    if (pen == NULL) {
        return;
    }
    HGDIOBJ oldPen = SelectObject(dc, pen);
    int oldMix = SetROP2(dc, R2_NOT);
    POINT oldPosition;
    MoveToEx(dc, x1, y1, &oldPosition);
    LineTo(dc, x2, y2);
    MoveToEx(dc, oldPosition.x, oldPosition.y, NULL);
    SetROP2(dc, oldMix);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void DrawWheelMarker(HWND dialog) {
    HWND control = GetDlgItem(dialog, IDC_PICK_WHEEL);
    RECT client;
    if (!GetClientRect(control, &client)) {
        return;
    }
    POINT centre = WheelMarkerCentre(PickerColor.hue, PickerColor.sat, client.bottom / 2);
    HDC dc = GetDC(control);
    if (dc == NULL) {
        return;
    }
    /* The cross reaches past the wheel's edges; a static draws through its
       parent's clipping, so the control's edges are set here. */
    HRGN clip = CreateRectRgn(0, 0, client.right, client.bottom);
    SelectClipRgn(dc, clip);
    InvertLine(dc, centre.x - 8, centre.y, centre.x + 8, centre.y);
    InvertLine(dc, centre.x, centre.y - 8, centre.x, centre.y + 8);
    SelectClipRgn(dc, NULL);
    ReleaseDC(control, dc);
    DeleteObject(clip);
}

void DrawValueMarker(HWND dialog) {
    HWND control = GetDlgItem(dialog, IDC_PICK_VALUE);
    RECT client;
    if (!GetClientRect(control, &client)) {
        return;
    }
    int y = ValueMarkerRow(PickerColor.val, client.bottom);
    HDC dc = GetDC(control);
    if (dc == NULL) {
        return;
    }
    /* At value 0 the line lies on the row below the bar. Clipped to the bar, it
       stays off the dialog's background, where a paint that does not cover
       that row would leave it inverted the wrong way. */
    HRGN clip = CreateRectRgn(0, 0, client.right, client.bottom);
    SelectClipRgn(dc, clip);
    InvertLine(dc, 0, y, client.right, y);
    SelectClipRgn(dc, NULL);
    ReleaseDC(control, dc);
    DeleteObject(clip);
}

void DrawChannelMarker(HWND dialog, int channel) {
    HWND control = GetDlgItem(dialog, CHANNEL_BAR_IDS[channel]);
    RECT client;
    if (!GetClientRect(control, &client)) {
        return;
    }
    int x = ChannelMarkerColumn(PickerColor.*CHANNEL_FIELDS[channel], client.right);
    HDC dc = GetDC(control);
    if (dc == NULL) {
        return;
    }
    InvertLine(dc, x, 0, x, client.bottom);
    ReleaseDC(control, dc);
}

void DrawMarkers(HWND dialog) {
    DrawWheelMarker(dialog);
    DrawValueMarker(dialog);
    for (int channel = 0; channel < 3; channel++) {
        DrawChannelMarker(dialog, channel);
    }
}

void PaintSwatch(HWND dialog) {
    HWND control = GetDlgItem(dialog, IDC_PICK_SWATCH);
    RECT client;
    if (!GetClientRect(control, &client)) {
        return;
    }
    HDC dc = GetDC(control);
    if (dc == NULL) {
        return;
    }
    COLORREF colour = RGB((BYTE)PickerColor.red, (BYTE)PickerColor.green, (BYTE)PickerColor.blue);
    FillRectColor(dc, 0, 0, client.right, client.bottom, colour);
    ReleaseDC(control, dc);
}
