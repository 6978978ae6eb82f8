/* Times renders through the DLL as a host makes them. Not part of the tests:
   run it by hand, e.g. scripts/wine-run build/wineprefix build/bin/render_bench.exe 200 600x400 */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "image/dib.h"

typedef int(__cdecl* FilterProcFn)(HWND, BITMAPINFOHEADER*, int, const char*);

static LRESULT CALLBACK Ignore(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

int main(int argc, char** argv) {
    int renders = argc > 1 ? atoi(argv[1]) : 100;
    int width = 600, height = 400;
    if (argc > 2 && sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        fprintf(stderr, "usage: render_bench [RENDERS] [WxH]\n");
        return 2;
    }
    char dll[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, dll, sizeof(dll));
    char* slash = strrchr(dll, '\\');
    if (length == 0 || slash == NULL) {
        return 1;
    }
    lstrcpynA(slash + 1, "vy_bio.dll", (int)(sizeof(dll) - (size_t)(slash + 1 - dll)));
    HMODULE module = LoadLibraryA(dll);
    FilterProcFn filterProc =
        module ? (FilterProcFn)(void*)GetProcAddress(module, "FilterProc") : NULL;
    if (filterProc == NULL) {
        fprintf(stderr, "render_bench: cannot load %s\n", dll);
        return 1;
    }
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Ignore;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "render_bench";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "render_bench", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                                  windowClass.hInstance, NULL);

    size_t stride = ((size_t)width * 24 + 31) / 32 * 4;
    size_t size = DIB_HEADER_SIZE + stride * (size_t)height;
    BITMAPINFOHEADER* image = (BITMAPINFOHEADER*)calloc(1, size);
    DibFillHeader(image, width, height, 24);

    char directory[MAX_PATH];
    GetTempPathA(sizeof(directory), directory); /* normally holds no settings file */
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < renders; i++) {
        filterProc(window, image, 0, directory);
    }
    QueryPerformanceCounter(&end);
    double ms = (double)(end.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
    printf("%d renders of %dx%d: %.3f ms per render\n", renders, width, height, ms / renders);
    free(image);
    DestroyWindow(window);
    FreeLibrary(module);
    return 0;
}
