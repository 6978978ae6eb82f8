/* Resource identifiers of the module. The .rc and the code share these. */
#ifndef VY_BIO_RESOURCE_H
#define VY_BIO_RESOURCE_H

#define IDS_TITLE 100

/* Labels carry no id of their own. */
#define IDC_STATIC (-1)

/* The settings dialog. Templates are found by name, not by number. */
#define IDD_BIODLG "biodlg"
#define IDC_BIRTH_YEAR 100
#define IDC_BIRTH_MONTH 101
#define IDC_BIRTH_DAY 102
#define IDC_VIEW_YEAR 110
#define IDC_VIEW_MONTH 111
#define IDC_COMPATIBILITY 112
#define IDC_BACK_COLOR 114

/* The compatibility dialog. */
#define IDD_PEARDLG "peardlg"
#define IDC_PEAR_CHECK 100
#define IDC_MALE_YEAR 101
#define IDC_MALE_MONTH 102
#define IDC_MALE_DAY 103
#define IDC_FEMALE_YEAR 104
#define IDC_FEMALE_MONTH 105
#define IDC_FEMALE_DAY 106
#define IDC_PHYSICAL_LINE 113
#define IDC_EMOTIONAL_LINE 114

/* The colour picker. */
#define IDD_COLORSELDLG "colorseldlg"
#define IDC_PICK_WHEEL 100
#define IDC_PICK_VALUE 101
#define IDC_PICK_RED 102
#define IDC_PICK_GREEN 103
#define IDC_PICK_BLUE 104
#define IDC_PICK_HUE_TEXT 105
#define IDC_PICK_SAT_TEXT 106
#define IDC_PICK_VAL_TEXT 107
#define IDC_PICK_RED_TEXT 108
#define IDC_PICK_GREEN_TEXT 109
#define IDC_PICK_BLUE_TEXT 110
#define IDC_PICK_SWATCH 111

#endif
