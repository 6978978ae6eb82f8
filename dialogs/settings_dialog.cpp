#include <windows.h>
#include <string.h>

#include "dialogs.h"
#include "../picker/picker.h"
#include "../resources/module_instance.h"
#include "../resources/resource.h"
#include "../settings/settings.h"

char settingsDirectory[256];

/* Keeps the host's directory for the nested dialogs; returns 0 when it does
   not fit, after keeping it cut at the end of the buffer. */
static int KeepSettingsDirectory(const char* directory) {
    if (directory == NULL) {
        settingsDirectory[0] = '\0';
        return 0;
    }
    size_t length = strlen(directory);
    if (length >= sizeof(settingsDirectory)) {
        memcpy(settingsDirectory, directory, sizeof(settingsDirectory) - 1);
        settingsDirectory[sizeof(settingsDirectory) - 1] = '\0';
        return 0;
    }
    memcpy(settingsDirectory, directory, length + 1);
    return 1;
}

void DrawColorSwatch(HWND dialog, const DRAWITEMSTRUCT* item) {
    (void)dialog;
    int width = item->rcItem.right - item->rcItem.left;
    int height = item->rcItem.bottom - item->rcItem.top;
    int shift = (item->itemState & ODS_SELECTED) ? 2 : 0;
    FillRectColor(item->hDC, 0, 0, width - 1, height - 1, RGB(0, 0, 0));
    if (item->CtlID == IDC_BACK_COLOR) {
        COLORREF colour =
            RGB((BYTE)BioSettings.backRed, (BYTE)BioSettings.backGreen, (BYTE)BioSettings.backBlue);
        FillRaisedRect(item->hDC, shift, shift, width + shift - 1, height + shift - 1, colour);
    }
}

/* The compatibility dialog reloads the whole record from the file, while this
   dialog still shows its own unsaved edits and would save the reloaded values
   on OK. So its fields go back to what they were; the two birth dates keep the
   compatibility dialog's values only when it ended with its close button. The
   mark of a record that stands in for an unreadable file goes back with the
   fields, and comes along with dates taken from such a record. */
static void OpenCompatibility(HWND dialog) {
    BioSettingsRecord before = BioSettings;
    DWORD unread = SettingsUnreadError;
    if (OpenPearDialog(dialog, settingsDirectory)) {
        before.maleYear = BioSettings.maleYear;
        before.maleMonth = BioSettings.maleMonth;
        before.maleDay = BioSettings.maleDay;
        before.femaleYear = BioSettings.femaleYear;
        before.femaleMonth = BioSettings.femaleMonth;
        before.femaleDay = BioSettings.femaleDay;
        if (SettingsUnreadError != 0) {
            unread = SettingsUnreadError;
        }
    }
    BioSettings = before;
    SettingsUnreadError = unread;
}

/* Every notification of a control runs its action: an edit control's field is
   read back whenever the control reports anything, its text changes included. */
static void OnCommand(HWND dialog, int id) {
    switch (id) {
    case IDOK:
        EndDialog(dialog, 1);
        break;
    case IDCANCEL:
        EndDialog(dialog, 0);
        break;
    case IDC_BIRTH_YEAR:
        ReadEditInt(dialog, IDC_BIRTH_YEAR, &BioSettings.birthYear, SETTINGS_LAST_YEAR,
                    SETTINGS_FIRST_YEAR);
        break;
    case IDC_BIRTH_MONTH:
        ReadEditInt(dialog, IDC_BIRTH_MONTH, &BioSettings.birthMonth, 12, 1);
        break;
    case IDC_BIRTH_DAY:
        ReadEditInt(dialog, IDC_BIRTH_DAY, &BioSettings.birthDay, 31, 1);
        break;
    case IDC_VIEW_YEAR:
        ReadEditInt(dialog, IDC_VIEW_YEAR, &BioSettings.viewYear, SETTINGS_LAST_YEAR,
                    SETTINGS_FIRST_YEAR);
        break;
    case IDC_VIEW_MONTH:
        ReadEditInt(dialog, IDC_VIEW_MONTH, &BioSettings.viewMonth, 12, 1);
        break;
    case IDC_COMPATIBILITY:
        OpenCompatibility(dialog);
        break;
    case IDC_BACK_COLOR:
        /* A stored channel outside 0 to 255 enters the picker as its low 8 bits,
           the colour that the chart and the swatch show for it. */
        PickerColor.red = (BYTE)BioSettings.backRed;
        PickerColor.green = (BYTE)BioSettings.backGreen;
        PickerColor.blue = (BYTE)BioSettings.backBlue;
        if (PickColor(dialog) == 1) {
            BioSettings.backRed = PickerColor.red;
            BioSettings.backGreen = PickerColor.green;
            BioSettings.backBlue = PickerColor.blue;
            RefreshControl(GetDlgItem(dialog, IDC_BACK_COLOR));
        }
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK BioDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(dialog);
        SetEditInt(GetDlgItem(dialog, IDC_BIRTH_YEAR), BioSettings.birthYear);
        SetEditInt(GetDlgItem(dialog, IDC_BIRTH_MONTH), BioSettings.birthMonth);
        SetEditInt(GetDlgItem(dialog, IDC_BIRTH_DAY), BioSettings.birthDay);
        SetEditInt(GetDlgItem(dialog, IDC_VIEW_YEAR), BioSettings.viewYear);
        SetEditInt(GetDlgItem(dialog, IDC_VIEW_MONTH), BioSettings.viewMonth);
        break;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        break;
    case WM_DRAWITEM:
        DrawColorSwatch(dialog, (const DRAWITEMSTRUCT*)lParam);
        break;
    case WM_SYSCOMMAND:
        /* Other system commands, and this one too, go on to the default handling. */
        if (LOWORD(wParam) == SC_CLOSE) {
            EndDialog(dialog, 0);
        }
        break;
    default:
        break;
    }
    return 0;
}

int __cdecl FilterOption(HWND window, const char* directory) {
    LoadSettings(directory);
    int usable = KeepSettingsDirectory(directory);
    /* The Unicode dialog keeps the template's Korean texts whatever the ANSI
       code page; the module's own texts still go through the ANSI calls. L""
       widens the template's name. */
    INT_PTR result = DialogBoxParamW(moduleInstance, L"" IDD_BIODLG, window, BioDlgProc, 0);
    /* -1: the dialog could not be created, which is no confirmation. Nothing
       is saved for a directory that did not fit the copy either. The result
       stays 1 whatever happened; a host that wants to know reads
       GetLastError(): 0 when the confirmed settings were saved,
       ERROR_CANCELLED when the dialog was cancelled, otherwise why nothing
       was saved. */
    if (result == 0) {
        SetLastError(ERROR_CANCELLED);
    } else if (result != -1 && !usable) {
        SetLastError(ERROR_BAD_PATHNAME);
    } else if (result != -1) {
        SaveSettings(directory);
    }
    return 1;
}
