#include <windows.h>
#include <string.h>

#include "text.h"

FontEntry* fontEntries;
int fontCount;
int fontPass;
int fontCapacity;

/* Records beyond the counted faces, for faces that appear between the passes. */
enum { FONT_SPARE_RECORDS = 5 };

int CALLBACK AddFontEntry(const LOGFONTA* logFont, const TEXTMETRICA* textMetric, DWORD fontType,
                          LPARAM data) {
    (void)textMetric;
    (void)data;
    if (!(fontType & TRUETYPE_FONTTYPE) || logFont->lfFaceName[0] == '@') {
        return 1;
    }
    if (fontPass == 1) {
        /* A face that appeared after the counting pass finds no room left:
           it is skipped, so the block is never overrun. */
        if (fontEntries == NULL || fontCount >= fontCapacity) {
            return 1;
        }
        FontEntry* entry = &fontEntries[fontCount];
        memset(entry, 0, sizeof(*entry));
        size_t length = strnlen(logFont->lfFaceName, sizeof(logFont->lfFaceName));
        if (length > sizeof(entry->faceName) - 1) {
            length = sizeof(entry->faceName) - 1;
        }
        memcpy(entry->faceName, logFont->lfFaceName, length);
        entry->pitchAndFamily = logFont->lfPitchAndFamily;
        entry->charSet = logFont->lfCharSet;
    }
    fontCount++;
    return 1;
}

int BuildFontCatalogue(HWND window) {
    HDC dc = GetDC(window);
    fontEntries = NULL;
    fontCount = 0;
    fontPass = 0;
    fontCapacity = 0;
    EnumFontsA(dc, NULL, AddFontEntry, (LPARAM)window);

    long long records = (long long)fontCount + FONT_SPARE_RECORDS;
    fontEntries = (FontEntry*)GlobalAllocLocked(records * (long long)sizeof(FontEntry));
    fontCount = 0;
    fontPass = 1;
    /* Without a block the catalogue stays empty and every lookup gives 0. */
    if (fontEntries != NULL) {
        fontCapacity = (int)records;
        EnumFontsA(dc, NULL, AddFontEntry, (LPARAM)window);
    }
    ReleaseDC(window, dc);
    return 1;
}

void FreeFontCatalogue(void) {
    GlobalFreeLocked(fontEntries);
}

static const FontEntry* FindFontEntry(const char* name) {
    if (fontCount < 1 || fontEntries == NULL || name == NULL) {
        return NULL;
    }
    const char* key = name[0] == '@' ? name + 1 : name;
    for (int i = 0; i < fontCount; i++) {
        if (strcmp(fontEntries[i].faceName, key) == 0) {
            return &fontEntries[i];
        }
    }
    return NULL;
}

int FontPitchAndFamily(const char* name) {
    const FontEntry* entry = FindFontEntry(name);
    return entry != NULL ? entry->pitchAndFamily : 0;
}

int FontCharSet(const char* name) {
    const FontEntry* entry = FindFontEntry(name);
    return entry != NULL ? entry->charSet : 0;
}
