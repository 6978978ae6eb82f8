#ifndef VY_BIO_PICKER_H
#define VY_BIO_PICKER_H

#include <windows.h>

#include "../image/dib.h"

/* The picker's colour, held as channels and as hue (degrees 0 to 360),
   saturation and value (0 to 255) at once. */
struct PickerColorRecord {
    int red;
    int green;
    int blue;
    int hue;
    int sat;
    int val;
};

extern PickerColorRecord PickerColor;

/* A field of PickerColor, named by an alias: clang-format versions lay out a
   declarator with a member pointer differently. */
using PickerField = int PickerColorRecord::*;
/* The red, green and blue bars by channel 0, 1 and 2: their controls and the
   fields of PickerColor they show. */
extern const int CHANNEL_BAR_IDS[3];
extern const PickerField CHANNEL_FIELDS[3];

void RgbToHsv(int red, int green, int blue, int* hue, int* sat, int* val);
void HsvToRgb(int hue, int sat, int val, int* red, int* green, int* blue);
/* Non-zero: channels from hue, saturation and value; zero: the reverse. */
void SyncPickerColor(int fromHsv);

/* Width of the staging row: the most pixels one BlitRow call shows. */
enum { SCREEN_DIB_WIDTH = 640, SCREEN_DIB_HEIGHT = 5 };

/* A DIB section in the screen's format, selected into a memory DC while the
   picker is open; its first row stages each row before the blit. */
struct ScreenDibRecord {
    unsigned char* bits;
    HBITMAP bitmap;
    HDC memDC;
    HBITMAP oldBitmap;
    int redIndex;
    int greenIndex;
    int blueIndex;
};

extern ScreenDibRecord ScreenDib;
/* Screen bits per pixel as probed: 15 (5-5-5), 16 (5-6-5), 24 or 32 are drawn. */
extern int ScreenFormat;

extern const unsigned char DitherBit[8];
extern const unsigned char DitherLevel3[8];
extern const unsigned char DitherLevel2[4];
extern const unsigned char DitherPattern[16][8];

int OpenScreenDib(HWND owner);
int CloseScreenDib();
int CreateScreenDibSection(HDC screenDC, int width, int height, unsigned char** bits,
                           HBITMAP* bitmap);

/* Shows pixels x0 to x1 of a blue, green, red row at row y of dc; the row's
   first pixel belongs to x0. */
void BlitRow(HDC dc, int y, int x0, int x1, const PixelRow* row);
void PutRow555(HDC dc, int y, int x0, int x1, const PixelRow* row);
void PutRow565(HDC dc, int y, int x0, int x1, const PixelRow* row);
void PutRow24(HDC dc, int y, int x0, int x1, const PixelRow* row);
void PutRow32(HDC dc, int y, int x0, int x1, const PixelRow* row);

/* ---- Surfaces, markers and swatch of the picker dialog ---------------------------------- */

/* Each paints one surface completely into its control through BlitRow;
   channel 0, 1, 2 is the red, green or blue bar. */
void PaintHueWheel(HWND dialog);
void PaintValueBar(HWND dialog);
void PaintChannelBar(HWND dialog, int channel);
/* Inverts the five markers of the current colour: drawn a second time with the
   same colour, they vanish again. */
void DrawMarkers(HWND dialog);
void DrawWheelMarker(HWND dialog);
void DrawValueMarker(HWND dialog);
void DrawChannelMarker(HWND dialog, int channel);
/* The wheel's, the value bar's and the three channel bars' markers. */
enum { PICKER_MARKERS = 5 };
/* The markers from where `before` puts them to where `after` does, each in
   one DC of its control; those that stay in place are not drawn. */
void MoveMarkers(HWND dialog, const PickerColorRecord& before, const PickerColorRecord& after);
/* A one-pixel dotted line in R2_NOT from (x1, y1) to (x2, y2), end point excluded. */
void InvertLine(HDC dc, int x1, int y1, int x2, int y2);
void PaintSwatch(HWND dialog);

/* The geometry of the surfaces and markers, one pixel or point at a time. */
/* Pixel (x, y) of a wheel of radius r as blue, green, red bytes. */
void WheelPixel(int x, int y, int r, unsigned char* pixel);
/* Grey level of row y of a value bar h rows high. */
int ValueBarLevel(int y, int h);
/* Channel level of column x of a channel bar w columns wide. */
int ChannelBarLevel(int x, int w);
/* Centre of the wheel marker for a hue and saturation on a wheel of radius r. */
POINT WheelMarkerCentre(int hue, int sat, int r);
/* Row of the value marker (h at value 0: just below the bar). */
int ValueMarkerRow(int val, int h);
/* Column of a channel marker for the channel value c. */
int ChannelMarkerColumn(int c, int w);

/* ---- The picker dialog and its mouse tracking ------------------------------------------ */

/* The hue (1 to 360) and saturation (0 to 255) that a press at (x, y) picks on a
   wheel of radius r (r >= 1). */
void WheelPointColour(int x, int y, int r, int* hue, int* sat);
/* The value a press on row y of a value bar h rows high picks (h >= 2), 0 to 255. */
int ValueBarPointValue(int y, int h);
/* The channel value a press on column x of a bar w columns wide picks (w >= 2). */
int ChannelBarPointValue(int x, int w);

/* Runs the picker on PickerColor, owned by the given window; 1 when it ended
   with OK, 0 otherwise. The channels hold the colour as the user left it. */
int PickColor(HWND owner);
INT_PTR CALLBACK ColorSelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void PaintPicker(HWND dialog);
void ShowReadouts(HWND dialog);
/* One step of a drag: PickerColor becomes `changed` (synchronised from hue,
   saturation and value when fromHsv is non-zero, else from the channels),
   and the markers, readouts and swatch show it. */
void ShowPickerChange(HWND dialog, const PickerColorRecord& changed, int fromHsv);
/* The surface control whose window rectangle holds the screen point, or 0. */
int PickerHitControl(HWND dialog, POINT screenPoint);
void PickerHitTest(HWND dialog);
void TrackWheel(HWND dialog);
void TrackValueBar(HWND dialog);
void TrackChannelBar(HWND dialog, int channel);
/* Has the window repaint all of itself at once, without erasing first. */
void RefreshControl(HWND window);

#endif
