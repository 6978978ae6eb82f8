/* window_rect MARK ID: prints the screen rectangle (left top right bottom) of control
   ID of the visible dialog that has a control MARK, for scripts that drive the
   module's dialogs with real X input. Exit status 1 when there is no such dialog. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

struct Search {
    int mark;
    HWND found;
};

static BOOL CALLBACK FindMarked(HWND window, LPARAM lParam) {
    Search* search = (Search*)lParam;
    char className[64] = "";
    GetClassNameA(window, className, sizeof(className));
    if (!strcmp(className, "#32770") && IsWindowVisible(window) &&
        GetDlgItem(window, search->mark) != NULL) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: window_rect MARK ID\n");
        return 2;
    }
    Search search = {atoi(argv[1]), NULL};
    EnumWindows(FindMarked, (LPARAM)&search);
    HWND control = search.found ? GetDlgItem(search.found, atoi(argv[2])) : NULL;
    RECT rect;
    if (control == NULL || !GetWindowRect(control, &rect)) {
        return 1;
    }
    printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    return 0;
}
