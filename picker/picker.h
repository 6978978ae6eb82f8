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

#endif
