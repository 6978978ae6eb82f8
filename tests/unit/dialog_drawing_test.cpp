/*
 * Tests the dialogs' drawing helpers and the dialog templates stored in the module's resources.
 * The drawing tests paint on a memory canvas filled with a marker colour and compare it with a
 * small text picture, one letter a pixel. The template tests give a table of controls to
 * ExpectTemplate, which walks the resource bytes with TemplateReader and compares field by field.
 * The reader only moves forward, so the fields must be read in exactly the order in which the
 * format stores them.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <iterator>
#include <vector>

#include "dialogs/dialogs.h"
#include "entry/entry.h"
#include "resources/resource.h"
#include "test_support.h"

/* ---- Filling and edges on a memory bitmap ------------------------------------------------ */

/* Fills each canvas, so a pixel nothing drew stands out. */
static const unsigned MARK = 0x00FF00FF;

/* Which pixels of the canvas carry which colour, as a printable map. */
static std::string Map(const TestCanvas& canvas) {
    std::string map;
    for (int y = 0; y < canvas.height; y++) {
        for (int x = 0; x < canvas.width; x++) {
            unsigned p = canvas.Pixel(x, y);
            // A colour outside the four known ones becomes '?', which no expected picture
            // contains, so a stray colour fails the comparison.
            map += p == 0xFFFFFF ? 'W' : p == 0 ? 'K' : p == MARK ? '.' : p == 0x123456 ? 'c' : '?';
        }
        map += '\n';
    }
    return map;
}

TEST(FillRectColor, FillsRightAndBottomExclusiveWithTheColourOrder) {
    TestCanvas canvas(6, 5, MARK);
    FillRectColor(canvas.dc, 1, 1, 4, 3, RGB(0x12, 0x34, 0x56));
    /* COLORREF holds red in the low byte; the pixel reads back as 0xRRGGBB. */
    EXPECT_EQ(canvas.Pixel(1, 1), 0x123456u);
    // Left 1 and right 4 fill columns 1 to 3; top 1 and bottom 3 fill rows 1 and 2.
    EXPECT_EQ(Map(canvas), "......\n"
                           ".ccc..\n"
                           ".ccc..\n"
                           "......\n"
                           "......\n");
}

TEST(FillRaisedRect, WhiteTopLeftDarkBottomRight) {
    TestCanvas canvas(7, 6, MARK);
    FillRaisedRect(canvas.dc, 1, 1, 5, 4, RGB(0x12, 0x34, 0x56));
    // The edges take columns 1 and 5 and rows 1 and 4, leaving a 3 by 2 interior for the fill
    // colour. The top right corner is white and the bottom left one dark.
    EXPECT_EQ(Map(canvas), ".......\n"
                           ".WWWWW.\n"
                           ".WcccK.\n"
                           ".WcccK.\n"
                           ".KKKKK.\n"
                           ".......\n");
}

TEST(DrawRaisedEdge, DarkEdgesTakeTheSelectedPenAndTheDcIsRestored) {
    TestCanvas canvas(5, 4, MARK);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(canvas.dc, red);
    // A position inside the rectangle and on none of its edges, so a drawing that doesn't put it
    // back is noticed.
    MoveToEx(canvas.dc, 3, 2, nullptr);
    DrawRaisedEdge(canvas.dc, 0, 0, 4, 3);
    POINT position;
    GetCurrentPositionEx(canvas.dc, &position);
    // The pen and position are read before the clean-up below, which selects the old pen. That has
    // to come before DeleteObject, since a pen must not be deleted while a device context holds
    // it.
    HGDIOBJ selected = GetCurrentObject(canvas.dc, OBJ_PEN);
    SelectObject(canvas.dc, oldPen);
    DeleteObject(red);
    EXPECT_EQ(selected, (HGDIOBJ)red) << "the caller's pen is selected again";
    EXPECT_EQ(position.x, 3);
    EXPECT_EQ(position.y, 2);
    // Map has no letter for red, so this test builds its own picture. Unlike in FillRectColor,
    // right 4 and bottom 3 are themselves drawn: the edges reach column 4 and row 3.
    std::string map;
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 5; x++) {
            unsigned p = canvas.Pixel(x, y);
            map += p == 0xFFFFFF ? 'W' : p == 0xFF0000 ? 'R' : p == MARK ? '.' : '?';
        }
        map += '\n';
    }
    EXPECT_EQ(map, "WWWWW\n"
                   "W...R\n"
                   "W...R\n"
                   "RRRRR\n");
}

/* ---- The settings dialog's template ------------------------------------------------------ */

/* Reads the classic dialog template format: name-or-ordinal fields, DWORD-aligned items. */
struct TemplateReader {
    // The start of the template stays fixed because Align counts offsets from it; p is the next
    // unread byte.
    const BYTE* base;
    const BYTE* p;
    WORD Word() {
        WORD w;
        // Copying the bytes avoids reading through a pointer that may not be aligned for the type.
        memcpy(&w, p, 2);
        p += 2;
        return w;
    }
    DWORD Dword() {
        DWORD d;
        memcpy(&d, p, 4);
        p += 4;
        return d;
    }
    /* A string, or "#n" for an ordinal. */
    std::wstring NameOrOrdinal() {
        // The first word decides the form. 0xFFFF means that one ordinal word follows, so FFFF
        // 0080 gives "#128". Otherwise it is already the first character of a zero-terminated
        // string, and a first word of 0 gives an empty string, which is how an absent menu or
        // class reads.
        WORD first = Word();
        if (first == 0xFFFF) {
            return L"#" + std::to_wstring(Word());
        }
        std::wstring text;
        for (WORD c = first; c != 0; c = Word()) {
            text += (wchar_t)c;
        }
        return text;
    }
    void Align() {
        // Rounds the offset up to a multiple of four: 46 becomes (46 + 3) & ~3 = 48, and 48 stays
        // 48.
        p = base + ((p - base + 3) & ~3);
    }
};

// One expected control. The class is written as NameOrOrdinal returns it: "#128" is a button,
// "#129" an edit field and "#130" a static control.
struct TemplateItem {
    int id;
    const wchar_t* windowClass;
    const wchar_t* text;
    short x, y, cx, cy;
    DWORD style;
};

struct TemplateHeader {
    const wchar_t* name; /* looked up in another case than the .rc spells it */
    short x, y, cx, cy;
    const wchar_t* caption;
};

/* Checks the dialog template's header (style, position, caption, font) and every
   control in template order. */
static void ExpectTemplate(const TemplateHeader& header, const TemplateItem* expected,
                           int expectedCount) {
    // Resource names are matched without regard to case, so the spelling in the header need not be
    // that of the script.
    HRSRC resource = FindResourceW(moduleInstance, header.name, (LPCWSTR)RT_DIALOG);
    ASSERT_NE(resource, nullptr) << "error " << GetLastError();
    // The pointer leads into the loaded module, so there is nothing to free.
    const BYTE* data = (const BYTE*)LockResource(LoadResource(moduleInstance, resource));
    ASSERT_NE(data, nullptr);
    TemplateReader r = {data, data};

    // Compared as a whole, so an extra style bit fails too. DS_SETFONT matters to the reading as
    // well: only with it do the point size and face name follow the caption.
    EXPECT_EQ(r.Dword(), (DWORD)(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                 DS_SETFONT));
    EXPECT_EQ(r.Dword(), 0u) << "extended style";
    WORD count = r.Word();
    // Fatal, because the loop below indexes the expected table by the template's own count.
    ASSERT_EQ(count, expectedCount);
    // Coordinates are stored as signed 16-bit values, so the cast keeps negative ones negative.
    EXPECT_EQ((short)r.Word(), header.x);
    EXPECT_EQ((short)r.Word(), header.y);
    EXPECT_EQ((short)r.Word(), header.cx);
    EXPECT_EQ((short)r.Word(), header.cy);
    EXPECT_EQ(r.NameOrOrdinal(), L"") << "menu";
    EXPECT_EQ(r.NameOrOrdinal(), L"") << "class";
    EXPECT_EQ(std::wstring(header.caption), r.NameOrOrdinal()) << "caption";
    EXPECT_EQ(r.Word(), 10) << "points";
    EXPECT_EQ(std::wstring(L"돋움"), r.NameOrOrdinal()) << "face";

    for (int i = 0; i < count; i++) {
        const TemplateItem& e = expected[i];
        // Each item starts on a four-byte boundary, but the strings before it can end on any even
        // offset.
        r.Align();
        DWORD style = r.Dword();
        DWORD exStyle = r.Dword();
        // Separate declarators are evaluated from left to right, which keeps the reads in stored
        // order; as arguments of one call they would have no such guarantee.
        short x = (short)r.Word(), y = (short)r.Word(), cx = (short)r.Word(), cy = (short)r.Word();
        // The signed type makes a stored 0xFFFF compare equal to the -1 of the labels.
        short id = (short)r.Word();
        std::wstring windowClass = r.NameOrOrdinal();
        std::wstring text = r.NameOrOrdinal();
        WORD extra = r.Word();
        // Skips any creation data by its byte count, so one unexpected block is reported below
        // without throwing off the reading of later items.
        r.p += extra;
        SCOPED_TRACE("control " + std::to_string(i) + " (id " + std::to_string(e.id) + ")");
        EXPECT_EQ(id, e.id);
        EXPECT_EQ(style, e.style);
        EXPECT_EQ(exStyle, 0u);
        EXPECT_EQ(x, e.x);
        EXPECT_EQ(y, e.y);
        EXPECT_EQ(cx, e.cx);
        EXPECT_EQ(cy, e.cy);
        EXPECT_EQ(std::wstring(e.windowClass), windowClass) << "class";
        EXPECT_EQ(std::wstring(e.text), text) << "text";
        EXPECT_EQ(extra, 0);
    }
}

// Styles are compared for equality, so these constants spell out the child and visible bits too.
// SS_LEFT and BS_PUSHBUTTON are zero and only name the kind.
static const DWORD TEMPLATE_LABEL = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
static const DWORD TEMPLATE_EDIT = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
static const DWORD TEMPLATE_PUSH = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
static const DWORD TEMPLATE_DEFAULT = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;

/* The sixteen controls of its own and, left of OK, the button that opens the
   compatibility dialog. */
TEST(SettingsDialogTemplate, HeaderAndControlsInOrder) {
    const DWORD label = TEMPLATE_LABEL;
    const DWORD edit = TEMPLATE_EDIT;
    // Rows follow the template, whose order is also the tab order, so moving a control there means
    // moving its row here.
    const TemplateItem expected[] = {
        {-1, L"#130", L"생일", 2, 6, 29, 8, label},
        {-1, L"#130", L"년", 45, 6, 24, 8, label},
        {100, L"#129", L"", 69, 4, 32, 12, edit},
        {-1, L"#130", L"월", 108, 6, 24, 8, label},
        {101, L"#129", L"", 132, 4, 26, 12, edit},
        {-1, L"#130", L"일", 166, 6, 24, 8, label},
        {102, L"#129", L"", 190, 4, 26, 12, edit},
        {-1, L"#130", L"표시의 월", 2, 28, 41, 8, label},
        {-1, L"#130", L"년", 45, 28, 24, 8, label},
        {110, L"#129", L"", 69, 26, 32, 12, edit},
        {-1, L"#130", L"월", 108, 28, 24, 8, label},
        {111, L"#129", L"", 132, 26, 26, 12, edit},
        {-1, L"#130", L"배경의 색", 2, 48, 48, 8, label},
        {114, L"#128", L"-1", 48, 46, 32, 10, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
        {112, L"#128", L"궁합(&G)", 76, 94, 48, 12, TEMPLATE_PUSH},
        {1, L"#128", L"OK", 128, 94, 48, 12, TEMPLATE_DEFAULT},
        {2, L"#128", L"중지", 180, 94, 48, 12, TEMPLATE_PUSH},
    };
    // The count comes from the table itself, so an added control needs just its row.
    ExpectTemplate({L"BioDlg", 33, 23, 233, 110, L"생체 리듬"}, expected, (int)std::size(expected));
}

/* The texts as the template has always carried them, spelling included. */
TEST(PearDialogTemplate, HeaderAndEighteenControlsInOrder) {
    const DWORD label = TEMPLATE_LABEL;
    const DWORD edit = TEMPLATE_EDIT;
    // Stored order differs from screen order: the first edit field, at x 98, comes before the
    // label at x 78. Texts are compared character by character, so a corrected spelling in the
    // resource must be repeated here.
    const TemplateItem expected[] = {
        {-1, L"#130", L"남성의 샌일", 2, 4, 68, 8, label},
        {101, L"#129", L"", 98, 2, 32, 12, edit},
        {-1, L"#130", L"년", 78, 4, 20, 8, label},
        {102, L"#129", L"", 158, 2, 24, 12, edit},
        {-1, L"#130", L"월", 134, 4, 24, 8, label},
        {103, L"#129", L"", 206, 2, 24, 12, edit},
        {-1, L"#130", L"일", 186, 4, 20, 8, label},
        {-1, L"#130", L"여성의 생일", 2, 22, 68, 8, label},
        {104, L"#129", L"", 98, 20, 32, 12, edit},
        {-1, L"#130", L"년", 78, 22, 20, 8, label},
        {105, L"#129", L"", 158, 20, 24, 12, edit},
        {-1, L"#130", L"월", 134, 22, 24, 8, label},
        {106, L"#129", L"", 206, 20, 24, 12, edit},
        {-1, L"#130", L"일", 186, 22, 20, 8, label},
        {114, L"#130", L"", 2, 40, 200, 8, label},
        {113, L"#130", L"", 2, 50, 200, 8, label},
        {1, L"#128", L"닫기(&C)", 207, 70, 45, 12, TEMPLATE_DEFAULT},
        {100, L"#128", L"점검(&H)", 150, 70, 50, 12, TEMPLATE_PUSH},
    };
    ExpectTemplate({L"PearDlg", 6, 18, 258, 87, L"궁합이맟음"}, expected, (int)std::size(expected));
}

TEST(ColorSelectTemplate, HeaderAndFourteenControlsInOrder) {
    const DWORD readout = TEMPLATE_LABEL;
    // The rectangles carry no WS_GROUP, unlike the text labels, so they can't share
    // TEMPLATE_LABEL.
    const DWORD grey = WS_CHILD | WS_VISIBLE | SS_GRAYRECT;
    const DWORD black = WS_CHILD | WS_VISIBLE | SS_BLACKRECT;
    // The ids don't rise with the order: 111 stands between 107 and 102. The readouts are expected
    // with their initial texts, such as "H:0", because the resource is read without opening a
    // dialog.
    const TemplateItem expected[] = {
        {100, L"#130", L"", 2, 2, 60, 50, grey},
        {101, L"#130", L"", 67, 2, 10, 50, grey},
        {105, L"#130", L"H:0", 2, 56, 35, 8, readout},
        {106, L"#130", L"S:0", 2, 64, 35, 8, readout},
        {107, L"#130", L"V:0", 2, 72, 35, 8, readout},
        {111, L"#130", L"", 40, 56, 20, 20, grey},
        {102, L"#130", L"", 86, 2, 60, 11, black},
        {103, L"#130", L"", 86, 20, 60, 11, black},
        {104, L"#130", L"", 86, 38, 60, 11, black},
        {108, L"#130", L"R:0", 148, 4, 20, 8, readout},
        {109, L"#130", L"G:0", 148, 22, 20, 8, readout},
        {110, L"#130", L"B:0", 148, 40, 20, 8, readout},
        {1, L"#128", L"OK", 72, 68, 48, 12, TEMPLATE_DEFAULT},
        {2, L"#128", L"중지", 124, 68, 48, 12, TEMPLATE_PUSH},
    };
    ExpectTemplate({L"ColorSelDlg", 34, 12, 178, 84, L"색"}, expected, (int)std::size(expected));
}
