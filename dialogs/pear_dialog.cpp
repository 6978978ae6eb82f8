#include <windows.h>
#include <string.h>

#include "dialogs.h"
#include "../chart/chart.h"
#include "../resources/module_instance.h"
#include "../resources/resource.h"
#include "../settings/settings.h"

/* The result texts, held as their code page 932 bytes. Every byte outside
   printable ASCII is escaped, and so is any byte that would otherwise run on
   into the escape before it. */
struct PairTexts {
    const char* format;
    const char* comments[3]; /* score above 75, above 40, the rest */
};

static const PairTexts PAIR_TEXTS[2] = {
    /* PAIR_EMOTIONAL */
    {
        /* "感情の相性[ %3d ]%% \t" */
        "\x8a\xb4\x8f\xee\x82\xcc\x91\x8a\x90\xab[ %3d ]%% \t",
        {
            /* "気持が通じ合う" */
            "\x8b\x43\x8e\x9d\x82\xaa\x92\xca\x82\xb6\x8d\x87\x82\xa4",
            /* "お互いの努力必要" */
            "\x82\xa8\x8c\xdd\x82\xa2\x82\xcc\x93\x77\x97\xcd\x95\x4b\x97\x76",
            /* "ダメかも・・" */
            "\x83\x5f\x83\x81\x82\xa9\x82\xe0\x81\x45\x81\x45",
        },
    },
    /* PAIR_PHYSICAL */
    {
        /* "身体の相性[ %3d ]%% \t" */
        "\x90\x67\x91\xcc\x82\xcc\x91\x8a\x90\xab[ %3d ]%% \t",
        {
            /* "ムフフ☆" */
            "\x83\x80\x83\x74\x83\x74\x81\x99",
            /* "まあまあ" */
            "\x82\xdc\x82\xa0\x82\xdc\x82\xa0",
            /* "体の相性も大事だけどね" */
            "\x91\xcc\x82\xcc\x91\x8a\x90\xab\x82\xe0\x91\xe5\x8e\x96\x82\xbe\x82\xaf\x82\xc7\x82"
            "\xcb",
        },
    },
};

void FormatPairLine(int which, int score, char* line) {
    line[0] = '\0';
    if (which != PAIR_EMOTIONAL && which != PAIR_PHYSICAL) {
        return;
    }
    const PairTexts& texts = PAIR_TEXTS[which];
    const char* comment = score > 75   ? texts.comments[0]
                          : score > 40 ? texts.comments[1]
                                       : texts.comments[2];
    /* The format with any score (11 characters at most) and the longest
       comment stay far below the buffer, which wsprintfA's own limit exceeds;
       the copy is bounded all the same. */
    int length = wsprintfA(line, texts.format, score);
    lstrcpynA(line + length, comment, PAIR_LINE_BYTES - length);
}

void PairScores(HWND dialog, int* physical, int* emotional) {
    (void)dialog;
    int larger = BioSettings.maleYear > BioSettings.femaleYear ? BioSettings.maleYear
                                                               : BioSettings.femaleYear;
    /* Wraps instead of overflowing for a year near the 32-bit limit, which only
       a damaged settings file can hold. */
    int targetYear = (int)((unsigned)larger + 2u);
    int maleDays = DaysFromBirth(BioSettings.maleYear, BioSettings.maleMonth, BioSettings.maleDay,
                                 targetYear, 12);
    int femaleDays = DaysFromBirth(BioSettings.femaleYear, BioSettings.femaleMonth,
                                   BioSettings.femaleDay, targetYear, 12);

    int d = maleDays % 23 - femaleDays % 23;
    d = d < 0 ? -d : d;
    /* Each numerator whole before the one truncating division. */
    *physical = d <= 11 ? (12 - d) * 200 / 24 : (d - 12) * 200 / 24;

    int a = maleDays % 28 - femaleDays % 28;
    a = a < 0 ? -a : a;
    *emotional = a <= 14 ? (2900 - 200 * a) / 29 : (200 * a - 2700) / 29;
}

int PairLineWide(const char* line, wchar_t* wide) {
    return MultiByteToWideChar(PAIR_CODE_PAGE, 0, line, -1, wide, PAIR_LINE_BYTES);
}

/* The line's code page 932 bytes shown as UTF-16, so that they read the same
   under any ANSI code page. */
static void ShowPairLine(HWND dialog, int controlId, const char* line) {
    HWND control = GetDlgItem(dialog, controlId);
    wchar_t wide[PAIR_LINE_BYTES];
    if (PairLineWide(line, wide)) {
        SetWindowTextW(control, wide);
    } else {
        SetWindowTextA(control, line);
    }
}

static void ShowPairScores(HWND dialog) {
    int physical = 0, emotional = 0;
    PairScores(dialog, &physical, &emotional);
    char line[PAIR_LINE_BYTES];
    FormatPairLine(PAIR_EMOTIONAL, emotional, line);
    ShowPairLine(dialog, IDC_EMOTIONAL_LINE, line);
    FormatPairLine(PAIR_PHYSICAL, physical, line);
    ShowPairLine(dialog, IDC_PHYSICAL_LINE, line);
}

/* As in the settings dialog, every notification of an edit control reads it back. */
static void OnPearCommand(HWND dialog, int id) {
    switch (id) {
    case IDOK:
        EndDialog(dialog, 1);
        break;
    case IDCANCEL:
        EndDialog(dialog, 0);
        break;
    case IDC_PEAR_CHECK:
        ShowPairScores(dialog);
        break;
    case IDC_MALE_YEAR:
        ReadEditInt(dialog, IDC_MALE_YEAR, &BioSettings.maleYear, SETTINGS_LAST_YEAR,
                    SETTINGS_FIRST_YEAR);
        break;
    case IDC_MALE_MONTH:
        ReadEditInt(dialog, IDC_MALE_MONTH, &BioSettings.maleMonth, 12, 1);
        break;
    case IDC_MALE_DAY:
        ReadEditInt(dialog, IDC_MALE_DAY, &BioSettings.maleDay, 31, 1);
        break;
    case IDC_FEMALE_YEAR:
        ReadEditInt(dialog, IDC_FEMALE_YEAR, &BioSettings.femaleYear, SETTINGS_LAST_YEAR,
                    SETTINGS_FIRST_YEAR);
        break;
    case IDC_FEMALE_MONTH:
        ReadEditInt(dialog, IDC_FEMALE_MONTH, &BioSettings.femaleMonth, 12, 1);
        break;
    case IDC_FEMALE_DAY:
        ReadEditInt(dialog, IDC_FEMALE_DAY, &BioSettings.femaleDay, 31, 1);
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK PearDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(dialog);
        SetEditInt(GetDlgItem(dialog, IDC_MALE_YEAR), BioSettings.maleYear);
        SetEditInt(GetDlgItem(dialog, IDC_MALE_MONTH), BioSettings.maleMonth);
        SetEditInt(GetDlgItem(dialog, IDC_MALE_DAY), BioSettings.maleDay);
        SetEditInt(GetDlgItem(dialog, IDC_FEMALE_YEAR), BioSettings.femaleYear);
        SetEditInt(GetDlgItem(dialog, IDC_FEMALE_MONTH), BioSettings.femaleMonth);
        SetEditInt(GetDlgItem(dialog, IDC_FEMALE_DAY), BioSettings.femaleDay);
        break;
    case WM_COMMAND:
        OnPearCommand(dialog, LOWORD(wParam));
        break;
    case WM_SYSCOMMAND:
        if (LOWORD(wParam) == SC_CLOSE) {
            EndDialog(dialog, 0);
        }
        break;
    default:
        break;
    }
    return 0;
}

/* A directory the settings file can be named in. An empty one would name the
   current directory, which the host never chose. */
static int UsableDirectory(const char* directory) {
    return directory != NULL && directory[0] != '\0' && strlen(directory) <= SETTINGS_MAX_DIRECTORY;
}

int OpenPearDialog(HWND settingsDialog, const char* directory) {
    int usable = UsableDirectory(directory);
    if (usable) {
        LoadSettings(directory);
    }
    /* Unicode, as the settings dialog: the template's Korean labels survive any
       ANSI code page. */
    INT_PTR result =
        DialogBoxParamW(moduleInstance, L"" IDD_PEARDLG, settingsDialog, PearDlgProc, 0);
    /* -1: the dialog could not be created, which is no confirmation. */
    int confirmed = result != 0 && result != -1;
    if (confirmed && usable) {
        SaveSettings(directory);
    }
    return confirmed;
}

void RunPearDialog(HWND settingsDialog, const char* directory) {
    OpenPearDialog(settingsDialog, directory);
}
