/* biohost --version: biohost's own version and that of the plug-in it loads,
   both read from the files' version resources, so a user sees what the
   binaries carry and which module a host would load. */
#include <windows.h>
#include <stdio.h>

#include <iterator>

#include "host.h"
#include "text_out.h"

/* The file version in a module's version resource as "1.2.3" (a non-zero fourth
   part appended), with the module's path; 0 when the file has none. */
static int ModuleVersion(HMODULE module, WCHAR* path, DWORD pathSize, char* text, size_t size) {
    DWORD length = GetModuleFileNameW(module, path, pathSize);
    if (length == 0 || length >= pathSize) {
        path[0] = L'\0';
        return 0;
    }
    DWORD ignored = 0;
    DWORD bytes = GetFileVersionInfoSizeW(path, &ignored);
    void* block = bytes == 0 ? NULL : HeapAlloc(GetProcessHeap(), 0, bytes);
    if (block == NULL) {
        return 0;
    }
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT fixedSize = 0;
    int found = GetFileVersionInfoW(path, 0, bytes, block) &&
                VerQueryValueW(block, L"\\", (void**)&fixed, &fixedSize) &&
                fixedSize >= sizeof(*fixed) && fixed->dwSignature == VS_FFI_SIGNATURE;
    if (found) {
        int n = snprintf(text, size, "%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
                         LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS));
        if (LOWORD(fixed->dwFileVersionLS) != 0 && n > 0 && (size_t)n < size) {
            snprintf(text + n, size - (size_t)n, ".%u", LOWORD(fixed->dwFileVersionLS));
        }
    }
    HeapFree(GetProcessHeap(), 0, block);
    return found;
}

/* "NAME VERSION (PATH)" on stdout, or on stderr that the file has no version
   resource; returns 1 when it had one. */
static int PrintModuleVersion(const char* name, HMODULE module) {
    WCHAR path[MAX_PATH];
    char version[64];
    int found = ModuleVersion(module, path, (DWORD)std::size(path), version, sizeof(version));
    TextStream stream = found ? TEXT_OUT : TEXT_ERR;
    if (found) {
        PrintText(stream, "%s %s (", name, version);
    } else {
        PrintText(stream, "biohost: %s has no version resource (", name);
    }
    PrintText(stream, "%s)\n", ShownWidePath(path));
    return found;
}

int Version(int argc, char** argv) {
    static const char* const names[] = {"--dll", NULL};
    const char* dll = NULL;
    for (int i = 2; i < argc; i++) {
        dll = OptionValue(argc, argv, &i, names);
        if (dll == NULL) {
            return 2;
        }
    }
    int status = PrintModuleVersion("biohost", NULL) ? 0 : 1;
    HMODULE module = LoadModule(dll);
    if (module == NULL) {
        return 1;
    }
    if (!PrintModuleVersion("plug-in", module)) {
        status = 1;
    }
    FreeLibrary(module);
    return status;
}
