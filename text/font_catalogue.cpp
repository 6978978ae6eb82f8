#include <windows.h>
#include <string.h>

#include "text.h"

FontEntry* fontEntries;
int fontCount;
int fontPass;
int fontCapacity;

/* Records the block holds beyond the faces stored. */
enum { FONT_SPARE_RECORDS = 5 };

/* Faces the filling pass met with the block already full. */
static int fontMissed;

int CALLBACK AddFontEntry(const LOGFONTA* logFont, const TEXTMETRICA* textMetric, DWORD fontType,
                          LPARAM data) {
    (void)textMetric;
    (void)data;
    if (!(fontType & TRUETYPE_FONTTYPE) || logFont->lfFaceName[0] == '@') {
        return 1;
    }
    if (fontPass == 1) {
        /* A face beyond the block's end is skipped and counted as missed, so
           the block is never overrun and the build knows to make room. */
        if (fontEntries == NULL || fontCount >= fontCapacity) {
            fontMissed++;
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

/* Faces the first build of a process makes room for; later builds start
   from the count of the one before. */
enum { FONT_FIRST_GUESS = 256 };

int fontCountHint;

/* One storing enumeration into a block of `records` records. */
static void EnumerateInto(HDC dc, HWND window, long long records) {
    fontEntries = (FontEntry*)GlobalAllocLocked(records * (long long)sizeof(FontEntry));
    fontCount = 0;
    fontPass = 1;
    fontMissed = 0;
    fontCapacity = 0;
    /* Without a block the catalogue stays empty and every lookup gives 0. */
    if (fontEntries != NULL) {
        fontCapacity = (int)records;
        EnumFontsA(dc, NULL, AddFontEntry, (LPARAM)window);
    }
}

int BuildFontCatalogue(HWND window) {
    HDC dc = GetDC(window);
    /* The faces are stored as the one enumeration reports them, into a block
       sized by the last build. Only when more faces arrive than it holds does
       a second enumeration run, into a block sized by the first. */
    long long guess = fontCountHint > 0 ? fontCountHint : FONT_FIRST_GUESS;
    EnumerateInto(dc, window, guess + FONT_SPARE_RECORDS);
    if (fontEntries != NULL && fontMissed > 0) {
        long long counted = (long long)fontCount + fontMissed;
        GlobalFreeLocked(fontEntries);
        EnumerateInto(dc, window, counted + FONT_SPARE_RECORDS);
    }
    /* The block keeps room for five records beyond those stored. */
    if (fontEntries != NULL && fontCapacity != fontCount + FONT_SPARE_RECORDS) {
        long long records = (long long)fontCount + FONT_SPARE_RECORDS;
        FontEntry* exact = (FontEntry*)GlobalAllocLocked(records * (long long)sizeof(FontEntry));
        if (exact != NULL) {
            memcpy(exact, fontEntries, (size_t)fontCount * sizeof(FontEntry));
            GlobalFreeLocked(fontEntries);
            fontEntries = exact;
            fontCapacity = (int)records;
        }
    }
    fontCountHint = fontCount;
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
