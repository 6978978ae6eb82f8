/* A plug-in whose render always refuses, for biohost's error path. */
#include <windows.h>

extern "C" __declspec(dllexport) int __cdecl FilterProc(HWND, void*, int, const char*) {
    return 0;
}
