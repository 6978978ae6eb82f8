/*
 * Converts the picker's colour between channels and hue, saturation and value in integer
 * arithmetic, and holds the one shared record that the dialog and its markers read. A caller
 * changes one half of the record, then synchronises the other half from it. Divisions truncate, so
 * a round trip can shift the hue slightly.
 */
#include "picker.h"

PickerColorRecord PickerColor;

/* Hue travels between degrees and a byte hue (0 to 255) with the factor
   359/255 both ways, so degrees 360 lands on byte 255 like 359. */

void RgbToHsv(int red, int green, int blue, int* hue, int* sat, int* val) {
    // Three comparisons form a bit code for the channel order. Only equal channels give 0, so
    // black and greys never reach the divisions below.
    int order = (blue > green ? 4 : 0) + (blue < red ? 1 : 0) + (green > red ? 2 : 0);
    int byteHue = 0;
    int saturation = 0;
    int value = red;
    switch (order) {
    case 1: /* red >= green >= blue */
        value = red;
        byteHue = 43 * (green - blue) / (red - blue);
        saturation = 255 * (red - blue) / red;
        break;
    case 2: /* green >= blue >= red */
        value = green;
        byteHue = 85 + 43 * (blue - red) / (green - red);
        saturation = 255 * (green - red) / green;
        break;
    case 3: /* green > red > blue */
        value = green;
        byteHue = 85 + 42 * (blue - red) / (green - blue);
        saturation = 255 * (green - blue) / green;
        break;
    case 4: /* blue >= red >= green */
        value = blue;
        byteHue = 170 + 43 * (red - green) / (blue - green);
        saturation = 255 * (blue - green) / blue;
        break;
    case 5: /* red > blue > green */
        value = red;
        // The quotient is negative here and truncates towards zero: 255, 0, 128 gives 255 - 21 =
        // 234, stored as 329 degrees.
        byteHue = 255 + 42 * (green - blue) / (red - green);
        saturation = 255 * (red - green) / red;
        break;
    case 6: /* blue > green > red */
        value = blue;
        byteHue = 170 + 42 * (red - green) / (blue - red);
        saturation = 255 * (blue - red) / blue;
        break;
    default: /* a grey (case 7 cannot occur) */
        break;
    }
    *hue = byteHue * 359 / 255;
    *sat = saturation;
    *val = value;
}

void HsvToRgb(int hue, int sat, int val, int* red, int* green, int* blue) {
    int h = hue * 255 / 359;
    if (sat == 0) {
        *red = *green = *blue = val;
        return;
    }
    // Rounding up undoes the truncated saturation: channels 200 and 100 give sat 127, and (25400 +
    // 254) / 255 restores 100.
    int d = (val * sat + 254) / 255; /* chroma, rounded up */
    int m = val - d;
    if (h <= 43) {
        *red = val;
        *green = (h * d + 42) / 43 + m;
        *blue = m;
    } else if (h <= 84) {
        *red = ((85 - h) * d + 41) / 42 + m;
        *green = val;
        *blue = m;
    } else if (h <= 128) {
        *red = m;
        *green = val;
        *blue = ((h - 85) * d + 42) / 43 + m;
    } else if (h <= 169) {
        *red = m;
        *green = ((170 - h) * d + 41) / 42 + m;
        *blue = val;
    } else if (h <= 213) {
        *red = ((h - 170) * d + 42) / 43 + m;
        *green = m;
        *blue = val;
    } else {
        *red = val;
        *green = m;
        *blue = ((255 - h) * d + 41) / 42 + m;
    }
}

void SyncPickerColor(int fromHsv) {
    PickerColorRecord& c = PickerColor;
    if (fromHsv) {
        // Hue and saturation stay untouched, so a colour dragged to value 0 returns when the value
        // rises.
        HsvToRgb(c.hue, c.sat, c.val, &c.red, &c.green, &c.blue);
    } else {
        // A grey resets hue and saturation to 0.
        RgbToHsv(c.red, c.green, c.blue, &c.hue, &c.sat, &c.val);
    }
}
