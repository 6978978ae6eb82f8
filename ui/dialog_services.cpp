#include <windows.h>
#include <stdlib.h>

#include "dialog_services.h"

void CenterDialog(HWND window) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) {
        return;
    }
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    MoveWindow(window, x, y, width, height, TRUE);
}

void SetEditInt(HWND control, int value) {
    char text[256];
    wsprintfA(text, "%d", value);
    SetWindowTextA(control, text);
}

void ReadEditInt(HWND dialog, int controlId, int* field, int maximum, int minimum) {
    /* 30 bytes: the first 29 characters of the text are read. */
    char text[30];
    text[0] = '\0';
    GetWindowTextA(GetDlgItem(dialog, controlId), text, sizeof(text));
    /* strtol takes what "%d" takes (white space, a sign, decimal digits) and
       saturates a digit string beyond the 32-bit range on the side of its
       sign, where sscanf's result would be undefined. */
    char* end = text;
    long value = strtol(text, &end, 10);
    if (end == text) {
        value = minimum;
    }
    if (value < minimum) {
        value = minimum;
    }
    if (value > maximum) {
        value = maximum;
    }
    *field = (int)value;
}

void FillRectColor(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (brush == NULL) {
        return;
    }
    RECT rect;
    SetRect(&rect, left, top, right, bottom);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FillRaisedRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    FillRectColor(dc, left, top, right, bottom, colour);
    DrawRaisedEdge(dc, left, top, right, bottom);
}

/* Each line covers its start point and stops before its end point, so the
   white top-left pair and the dark bottom-right pair meet without overlap. The
   dark edges use the pen that was selected (black in a fresh DC). */
void DrawRaisedEdge(HDC dc, int left, int top, int right, int bottom) {
    POINT oldPosition;
    MoveToEx(dc, right, top, &oldPosition);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    LineTo(dc, left, top);
    LineTo(dc, left, bottom);
    SelectObject(dc, oldPen);
    LineTo(dc, right, bottom);
    LineTo(dc, right, top);
    MoveToEx(dc, oldPosition.x, oldPosition.y, NULL);
}
