/* A plug-in whose entry point refuses the process, as the module does on a
   processor it cannot run on. */
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    return reason != DLL_PROCESS_ATTACH;
}

extern "C" __declspec(dllexport) int __cdecl FilterProc(HWND, void*, int, const char*) {
    return 0;
}
