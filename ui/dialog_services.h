#ifndef VY_BIO_DIALOG_SERVICES_H
#define VY_BIO_DIALOG_SERVICES_H

#include <windows.h>

/* Window and control services that the settings and compatibility dialogs and
   the colour picker share. */

/* Moves a top-level window to the middle of the screen, keeping its size. */
void CenterDialog(HWND window);
/* Shows value as a signed decimal in the edit control. */
void SetEditInt(HWND control, int value);
/* Reads the dialog's edit control back into *field as "%d" reads a number,
   clamped into [minimum, maximum]; an empty text or one without a number gives
   the minimum. The control keeps its text. */
void ReadEditInt(HWND dialog, int controlId, int* field, int maximum, int minimum);
/* Fills columns left..right-1 and rows top..bottom-1 with colour. */
void FillRectColor(HDC dc, int left, int top, int right, int bottom, COLORREF colour);
/* A filled rectangle with a white top-left and a dark bottom-right edge. */
void FillRaisedRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour);
void DrawRaisedEdge(HDC dc, int left, int top, int right, int bottom);

#endif
