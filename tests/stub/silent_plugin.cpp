/* A plug-in that draws but never sends its completion message, so that a host
   that shows the image before the message arrives can be caught. */
#include <windows.h>
#include <string.h>

/* One extern "C" block: clang-format versions break a long extern "C"
   definition differently. */
extern "C" {

__declspec(dllexport) int __cdecl FilterGetTitle(int, char* title, int* first, int* second) {
    strcpy(title, "silent");
    *first = *second = 1;
    return 1;
}

/* Paints every pixel white, the header left as it is. */
__declspec(dllexport) int __cdecl FilterProc(HWND, BITMAPINFOHEADER* image, int, const char*) {
    LONG stride = (image->biWidth * 3 + 3) / 4 * 4;
    memset((BYTE*)image + image->biSize, 255, (size_t)stride * image->biHeight);
    return 1;
}

__declspec(dllexport) int __cdecl FilterOption(HWND, const char*) {
    return 1;
}
}
