#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <type_traits>

#include "entry.h"
#include "../chart/bands.h"
#include "../chart/chart.h"
#include "../dialogs/dialogs.h"
#include "../resources/plugin_contract.h"
#include "../resources/resource.h"
#include "../settings/settings.h"

/* The exports as defined here are exactly the types that hosts call them
   through. */
static_assert(std::is_same<decltype(&FilterGetTitle), FilterGetTitleFn>::value,
              "FilterGetTitle is not a FilterGetTitleFn");
static_assert(std::is_same<decltype(&FilterProc), FilterProcFn>::value,
              "FilterProc is not a FilterProcFn");
static_assert(std::is_same<decltype(&FilterOption), FilterOptionFn>::value,
              "FilterOption is not a FilterOptionFn");
static_assert(std::is_same<decltype(&_DllMainCRTStartup), EntryPointFn>::value,
              "_DllMainCRTStartup is not an EntryPointFn");

HINSTANCE moduleInstance;
char titleBuffer[256];

/* The title limit the host's buffer is promised (at least 250 bytes). */
enum { TITLE_LIMIT = 250 };

const char* LoadTitle(int resourceId) {
    if (LoadStringA(moduleInstance, resourceId, titleBuffer, TITLE_LIMIT) == 0) {
        char message[256];
        snprintf(message, sizeof(message), "id[%d]LoadString error", resourceId);
        MessageBoxA(NULL, message, "error", MB_ICONINFORMATION);
    }
    return titleBuffer;
}

int __cdecl FilterGetTitle(int unused, char* title, int* firstFlag, int* secondFlag) {
    (void)unused;
    strcpy(title, LoadTitle(IDS_TITLE));
    *firstFlag = 1;
    *secondFlag = 1;
    return 1;
}

int FilterImageFits(int width, int height) {
    long long rowBuffer = (long long)width * 3 + 100;
    if (rowBuffer < 0 || rowBuffer > 0x7FFFFFFF) {
        return 0;
    }
    /* The row buffer's bound keeps the stride within 32 bits, so its product
       with any height fits 64. */
    long long pixels = DibStride(width, 24) * height;
    return pixels >= -0x7FFFFFFFLL && pixels <= 0x7FFFFFFF - DIB_HEADER_SIZE;
}

int __cdecl FilterProc(HWND window, PackedDib* image, int unused, const char* directory) {
    (void)unused;
    LoadSettings(directory);
    if (image == NULL) {
        return 0;
    }
    int width = 0, height = 0, bitCount = 0;
    DibGetInfo(image, &width, &height, &bitCount);
    if (bitCount != 24 || !FilterImageFits(width, height)) {
        return 0;
    }
    /* An image without a column or a row has nothing that any stage could
       change: it gets its answer without a buffer and without walking the
       rows or columns that its header names. */
    if (width <= 0 || height <= 0) {
        BioSettings.bandHeight = ChartBandHeight(height);
    } else {
        int bufferPixels = RowChunkPixels(width);
        PixelRow* rowBuffer = (PixelRow*)GlobalAllocLocked((long long)bufferPixels * 3);
        if (rowBuffer == NULL) {
            return 0;
        }
        BioSettings.bandHeight = ChartBandHeight(height);
        DrawChartArea(image, ChartTop(height), height - ChartTop(height));
        DrawBands(window, image, width, rowBuffer, bufferPixels);
        GlobalFreeLocked(rowBuffer);
    }
    SendMessageA(window, FILTER_DONE_MESSAGE, 0, 0);
    return 1;
}
