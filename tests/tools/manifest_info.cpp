/* manifest_info FILE: the application manifest of an executable read back
   through an activation context, as Windows reads it when it starts the
   program, one item a line:
     runlevel LEVEL uiAccess 0|1
     supportedOS {GUID}              (each, in the manifest's order)
     dpiAware VALUE
     dpiAwareness VALUE              (each setting the manifest gives)
   Exit status 1 when the file has no manifest Windows accepts. */
#include <windows.h>
#include <stdio.h>

#include <iterator>

static void PrintSetting(HANDLE context, const WCHAR* space, const WCHAR* name) {
    WCHAR value[256];
    SIZE_T written = 0;
    if (QueryActCtxSettingsW(0, context, space, name, value, std::size(value), &written)) {
        printf("%ls %ls\n", name, value);
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: manifest_info FILE\n");
        return 2;
    }
    WCHAR path[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, argv[1], -1, path, (int)std::size(path))) {
        fprintf(stderr, "manifest_info: %s: the name does not convert (error %lu)\n", argv[1],
                (unsigned long)GetLastError());
        return 2;
    }
    ACTCTXW request = {};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path;
    request.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE context = CreateActCtxW(&request);
    if (context == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "manifest_info: %s has no manifest that loads (error %lu)\n", argv[1],
                (unsigned long)GetLastError());
        return 1;
    }
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = {};
    SIZE_T needed = 0;
    if (QueryActCtxW(0, context, NULL, RunlevelInformationInActivationContext, &level,
                     sizeof(level), &needed)) {
        static const char* const LEVELS[] = {"unspecified", "asInvoker", "highestAvailable",
                                             "requireAdministrator"};
        unsigned index = (unsigned)level.RunLevel;
        printf("runlevel %s uiAccess %lu\n", index < std::size(LEVELS) ? LEVELS[index] : "?",
               (unsigned long)level.UiAccess);
    }
    // Newer systems append MaxVersionTested (a ULONGLONG) to each element, which
    // moves the array to offset 8; the element size follows from the total.
    static BYTE compatibility[4096];
    if (QueryActCtxW(0, context, NULL, CompatibilityInformationInActivationContext, compatibility,
                     sizeof(compatibility), &needed) &&
        needed >= sizeof(DWORD)) {
        DWORD count = *(const DWORD*)compatibility;
        SIZE_T offset = 4, stride = 20;
        if (count > 0 && needed != 4 + 20 * count) {
            offset = 8;
            stride = (needed - offset) / count;
        }
        for (DWORD i = 0; i < count && offset + i * stride + stride <= needed; i++) {
            const BYTE* element = compatibility + offset + i * stride;
            GUID id;
            memcpy(&id, element, sizeof(id));
            DWORD type = *(const DWORD*)(element + sizeof(id));
            if (type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) {
                printf("supportedOS {%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}\n",
                       (unsigned long)id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                       id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                       id.Data4[7]);
            }
        }
    }
    PrintSetting(context, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware");
    PrintSetting(context, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                 L"dpiAwareness");
    ReleaseActCtx(context);
    return 0;
}
