/* view_status: reads a running "biohost view" window from outside its
   process and prints, in UTF-8, a line
     client LEFT TOP WIDTH HEIGHT ACTIVE
   (its client area in screen coordinates, ACTIVE 1 when Wine has it as the
   active window), then the text of its status bar, line by line. Exit status
   1 when there is no such window; a window that does not answer within 5 s is
   given up. (The menu bar is not printed: under Wine it does not read back
   from another process.) */
#include <windows.h>
#include <stdio.h>

static void WriteUtf8(const WCHAR* text) {
    char bytes[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof(bytes), NULL, NULL);
    if (n > 1) {
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, (DWORD)(n - 1), &written, NULL);
    }
}

int main(void) {
    HWND window = FindWindowW(L"biohost view", NULL);
    HWND status = window ? FindWindowExW(window, NULL, L"Static", NULL) : NULL;
    RECT client;
    POINT origin = {0, 0};
    WCHAR text[1024] = L"";
    DWORD_PTR copied = 0;
    if (status == NULL || !GetClientRect(window, &client) || !ClientToScreen(window, &origin) ||
        !SendMessageTimeoutW(status, WM_GETTEXT, sizeof(text) / sizeof(text[0]), (LPARAM)text,
                             SMTO_ABORTIFHUNG, 5000, &copied)) {
        fprintf(stderr, "view_status: no biohost view window with a status bar\n");
        return 1;
    }
    WCHAR line[1100];
    _snwprintf(line, sizeof(line) / sizeof(line[0]), L"client %ld %ld %ld %ld %d\n", origin.x,
               origin.y, client.right - client.left, client.bottom - client.top,
               GetForegroundWindow() == window);
    line[sizeof(line) / sizeof(line[0]) - 1] = 0;
    WriteUtf8(line);
    /* The control's lines end in CR LF; the reader gets plain line feeds. */
    WCHAR* out = text;
    for (const WCHAR* in = text; *in; in++) {
        if (*in != L'\r') {
            *out++ = *in;
        }
    }
    *out = 0;
    WriteUtf8(text);
    WriteUtf8(L"\n");
    return 0;
}
