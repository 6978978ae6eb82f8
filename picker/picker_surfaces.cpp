#include "picker.h"

#include <string.h>

#include "../image/crt_math.h"
#include "../resources/resource.h"
#include "../ui/dialog_services.h"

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

/* The most lines one marker call inverts: two crosses. */
enum { MARKER_LINES = 4 };

/* Inverts lines (each from ends[2i] towards ends[2i + 1]) in one DC of the
   control; clipped to its client area when `clip` is set. */
static void InvertInControl(HWND control, const RECT& client, int clip, const POINT* ends,
                            int lines) {
    HDC dc = GetDC(control);
    if (dc == NULL) {
        return;
    }
    HRGN region = NULL;
    if (clip) {
        region = CreateRectRgn(0, 0, client.right, client.bottom);
        SelectClipRgn(dc, region);
    }
    for (int i = 0; i < lines; i++) {
        InvertLine(dc, ends[2 * i].x, ends[2 * i].y, ends[2 * i + 1].x, ends[2 * i + 1].y);
    }
    if (clip) {
        SelectClipRgn(dc, NULL);
    }
    ReleaseDC(control, dc);
    if (region != NULL) {
        DeleteObject(region);
    }
}

/* The marker lines of each surface for a colour on a control of that client
   size; the count of lines stored. */
static int WheelMarkerLines(const PickerColorRecord& colour, const RECT& client, POINT* ends) {
    POINT centre = WheelMarkerCentre(colour.hue, colour.sat, client.bottom / 2);
    ends[0] = {centre.x - 8, centre.y};
    ends[1] = {centre.x + 8, centre.y};
    ends[2] = {centre.x, centre.y - 8};
    ends[3] = {centre.x, centre.y + 8};
    return 2;
}

static int ValueMarkerLines(const PickerColorRecord& colour, const RECT& client, POINT* ends) {
    int y = ValueMarkerRow(colour.val, client.bottom);
    ends[0] = {0, y};
    ends[1] = {client.right, y};
    return 1;
}

static int ChannelMarkerLines(const PickerColorRecord& colour, int channel, const RECT& client,
                              POINT* ends) {
    int x = ChannelMarkerColumn(colour.*CHANNEL_FIELDS[channel], client.right);
    ends[0] = {x, 0};
    ends[1] = {x, client.bottom};
    return 1;
}

/* One marker's lines for the colour `before` and, when given, for `after`:
   a marker that lands where it was is not drawn at all (two inversions in
   one place cancel). The cross reaches past the wheel's edges and the value
   line lies below the bar at value 0; a static draws through its parent's
   clipping, so those two are clipped to the control here (the value line
   would otherwise be left inverted the wrong way on the dialog's background
   by a paint that does not cover that row). */
static void InvertMarker(HWND dialog, int marker, const PickerColorRecord& before,
                         const PickerColorRecord* after) {
    int id = marker == 0   ? IDC_PICK_WHEEL
             : marker == 1 ? IDC_PICK_VALUE
                           : CHANNEL_BAR_IDS[marker - 2];
    HWND control = GetDlgItem(dialog, id);
    RECT client;
    if (!GetClientRect(control, &client)) {
        return;
    }
    POINT ends[2 * MARKER_LINES];
    int lines = 0, linesBefore = 0;
    for (int pass = 0; pass < (after != NULL ? 2 : 1); pass++) {
        linesBefore = pass == 1 ? lines : linesBefore;
        const PickerColorRecord& colour = pass == 0 ? before : *after;
        POINT* at = ends + 2 * lines;
        if (marker == 0) {
            lines += WheelMarkerLines(colour, client, at);
        } else if (marker == 1) {
            lines += ValueMarkerLines(colour, client, at);
        } else {
            lines += ChannelMarkerLines(colour, marker - 2, client, at);
        }
    }
    if (after != NULL &&
        memcmp(ends, ends + 2 * linesBefore, sizeof(POINT) * 2 * linesBefore) == 0) {
        return;
    }
    InvertInControl(control, client, marker < 2, ends, lines);
}

void DrawWheelMarker(HWND dialog) {
    InvertMarker(dialog, 0, PickerColor, NULL);
}

void DrawValueMarker(HWND dialog) {
    InvertMarker(dialog, 1, PickerColor, NULL);
}

void DrawChannelMarker(HWND dialog, int channel) {
    InvertMarker(dialog, 2 + channel, PickerColor, NULL);
}

void DrawMarkers(HWND dialog) {
    for (int marker = 0; marker < PICKER_MARKERS; marker++) {
        InvertMarker(dialog, marker, PickerColor, NULL);
    }
}

void MoveMarkers(HWND dialog, const PickerColorRecord& before, const PickerColorRecord& after) {
    for (int marker = 0; marker < PICKER_MARKERS; marker++) {
        InvertMarker(dialog, marker, before, &after);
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
