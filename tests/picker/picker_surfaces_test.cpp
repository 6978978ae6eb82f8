/* The picker's surfaces and markers read back from the screen, at the depth the Xvfb
   screen was started with. */
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <iterator>
#include <string>
#include <vector>

#include "assertions.h"
#include "picker/picker.h"
#include "picker_driver.h"
#include "resources/resource.h"
#include "test_support.h"

static int XvfbDepth() {
    const char* depth = getenv("BIO_XVFB_DEPTH");
    return depth != nullptr ? atoi(depth) : 24;
}

/* How a colour at control pixel (x, y) shows: exact at 32 bits; on the 16-bit screen
   (5-5-5 words) each channel is raised by 8 where the ordered pattern says so, and
   only its top five bits survive. */
static unsigned Shown(int red, int green, int blue, int x, int y) {
    int channels[3] = {red, green, blue};
    unsigned rgb = 0;
    for (int c : channels) {
        if (XvfbDepth() == 16) {
            int level = DitherLevel3[c & 7];
            if ((DitherPattern[level][y & 7] & (1 << (x & 7))) && c < 247) {
                c += 8;
            }
            c &= 0xF8;
        }
        rgb = rgb << 8 | (unsigned)c;
    }
    return rgb;
}

/* A read-back pixel as it compares with Shown(). */
static unsigned Seen(const Capture& capture, int x, int y) {
    unsigned p = capture.At(x, y);
    return XvfbDepth() == 16 ? p & 0xF8F8F8 : p;
}

static const int SURFACES[] = {IDC_PICK_WHEEL, IDC_PICK_VALUE, IDC_PICK_RED, IDC_PICK_GREEN,
                               IDC_PICK_BLUE};

struct SurfaceShots {
    bool opened = false;
    Capture painted[std::size(SURFACES)];   /* as the dialog painted them, markers on */
    Capture bare[std::size(SURFACES)];      /* markers drawn once more: off */
    Capture again[std::size(SURFACES)];     /* markers drawn a second time: on again */
    Capture twiceMore[std::size(SURFACES)]; /* and twice more */
    Capture dialog;                         /* the whole window */
    int hue = 0, sat = 0, val = 0, red = 0, green = 0, blue = 0;
};

static void ShootAll(HWND picker, Capture* shots) {
    /* Drawing from this thread reaches the screen when the dialog's thread next
       goes idle. */
    WaitUntilIdle(picker);
    for (size_t i = 0; i < std::size(SURFACES); i++) {
        shots[i] = CaptureControl(GetDlgItem(picker, SURFACES[i]));
    }
}

/* Opens the picker on the colour through the module's PickColor, runs `body` on the
   dialog once its first paint is done, and cancels it. False when no picker came. */
template <typename Body>
static bool WithPicker(HWND owner, int red, int green, int blue, Body body) {
    bool opened = false;
    PickerColor.red = red;
    PickerColor.green = green;
    PickerColor.blue = blue;
    DWORD thread = GetCurrentThreadId();
    RunBeside([&] { return (INT_PTR)PickColor(owner); },
              [&] {
                  HWND picker = WaitForDialog(thread, L"색");
                  if (picker == nullptr) {
                      CancelOtherDialogs(thread, nullptr);
                      return;
                  }
                  opened = true;
                  /* Returns once the pending paint has run on the dialog's thread. */
                  UpdateWindow(picker);
                  WaitUntilIdle(picker);
                  body(picker);
                  PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
                  WaitUntilGone(picker);
              });
    return opened;
}

/* Opens the picker on the colour and takes the shots. */
static SurfaceShots Shoot(HWND owner, int red, int green, int blue) {
    SurfaceShots shots;
    shots.opened = WithPicker(owner, red, green, blue, [&](HWND picker) {
        shots.hue = PickerColor.hue;
        shots.sat = PickerColor.sat;
        shots.val = PickerColor.val;
        ShootAll(picker, shots.painted);
        DrawMarkers(picker);
        ShootAll(picker, shots.bare);
        DrawMarkers(picker);
        ShootAll(picker, shots.again);
        DrawMarkers(picker);
        DrawMarkers(picker);
        ShootAll(picker, shots.twiceMore);
        RECT window;
        GetWindowRect(picker, &window);
        shots.dialog = CaptureScreen(window);
    });
    return shots;
}

struct PickerSurfaces : testing::Test {
    OwnerWindow owner;
    void SetUp() override {
        ASSERT_NE(owner.hwnd, nullptr) << "no host window (is there a display?)";
    }
};

/* Pixels that differ between two captures of one size, as "x,y" texts. */
static std::vector<POINT> Differences(const Capture& a, const Capture& b) {
    std::vector<POINT> points;
    for (int y = 0; y < a.height; y++) {
        for (int x = 0; x < a.width; x++) {
            if (a.At(x, y) != b.At(x, y)) {
                points.push_back({x, y});
            }
        }
    }
    return points;
}

TEST_F(PickerSurfaces, WheelBarsAndRampsAsPaintedAndMarkersWhereTheColourIs) {
    SurfaceShots shots = Shoot(owner.hwnd, 245, 245, 255);
    ASSERT_TRUE(shots.opened) << "the picker did not appear";

    /* The wheel: hue from the direction, saturation from the distance, grey outside. */
    const Capture& wheel = shots.bare[0];
    ASSERT_GT(wheel.height, 20);
    int r = wheel.height / 2;
    ASSERT_GE(wheel.width, 2 * r) << "the wheel control is narrower than high";
    EXPECT_EQ(Hex(Seen(wheel, r, r)), Hex(Shown(255, 255, 255, r, r))) << "centre";
    struct Direction {
        const char* name;
        int dx, dy, hue;
    };
    const Direction directions[] = {{"left of centre: red", -1, 0, 360},
                                    {"right of centre: cyan", 1, 0, 180},
                                    {"above: hue 90", 0, -1, 90},
                                    {"below: hue 270", 0, 1, 270}};
    for (const Direction& d : directions) {
        SCOPED_TRACE(d.name);
        for (int k = 1; k < r; k += 3) {
            int x = r + d.dx * k, y = r + d.dy * k;
            int sat = (int)(k / (double)r * 255.0);
            int red, green, blue;
            HsvToRgb(d.hue, sat, 255, &red, &green, &blue);
            ASSERT_EQ(Hex(Seen(wheel, x, y)), Hex(Shown(red, green, blue, x, y)))
                << "at distance " << k;
        }
    }
    int greyPixels = 0;
    for (int y = 0; y < wheel.height; y++) {
        for (int x = 0; x < wheel.width; x++) {
            if ((x - r) * (x - r) + (y - r) * (y - r) >= r * r) {
                ASSERT_EQ(Hex(Seen(wheel, x, y)), Hex(Shown(180, 180, 180, x, y)))
                    << "outside the circle at " << x << "," << y;
                greyPixels++;
            }
        }
    }
    EXPECT_GE(greyPixels, (wheel.width - 2 * r) * wheel.height) << "the part right of 2r";

    /* The value bar: a grey ramp from white at the top to black at the bottom. */
    const Capture& value = shots.bare[1];
    ASSERT_GE(value.height, 2);
    for (int y = 0; y < value.height; y++) {
        int level = 255 - 255 * y / (value.height - 1);
        for (int x = 0; x < value.width; x++) {
            ASSERT_EQ(Hex(Seen(value, x, y)), Hex(Shown(level, level, level, x, y)))
                << "value bar at " << x << "," << y;
        }
    }
    EXPECT_EQ(Hex(value.At(0, 0)), "FFFFFF");
    EXPECT_EQ(Hex(value.At(0, value.height - 1)), "000000");

    /* The channel bars: each its own channel alone, 0 at the left, 255 at the right. */
    for (int channel = 0; channel < 3; channel++) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        const Capture& bar = shots.bare[2 + channel];
        ASSERT_GE(bar.width, 2);
        for (int y = 0; y < bar.height; y++) {
            for (int x = 0; x < bar.width; x++) {
                int level = 255 * x / (bar.width - 1);
                int rgb[3] = {0, 0, 0};
                rgb[channel] = level;
                ASSERT_EQ(Hex(Seen(bar, x, y)), Hex(Shown(rgb[0], rgb[1], rgb[2], x, y)))
                    << "at " << x << "," << y;
            }
        }
        unsigned right = Seen(bar, bar.width - 1, 0);
        EXPECT_EQ(Hex(right), Hex(XvfbDepth() == 16 ? 0xF8u << (16 - 8 * channel)
                                                    : 0xFFu << (16 - 8 * channel)));
        EXPECT_EQ(Hex(bar.At(0, 0)), "000000");
    }

    /* Markers: drawn once more they vanish, drawn again they are back as painted. */
    for (size_t i = 0; i < std::size(SURFACES); i++) {
        SCOPED_TRACE("surface " + std::to_string(SURFACES[i]));
        EXPECT_TRUE(
            SamePixels(shots.painted[i].pixels, shots.again[i].pixels, shots.painted[i].width))
            << "markers drawn twice changed the surface";
        EXPECT_TRUE(
            SamePixels(shots.painted[i].pixels, shots.twiceMore[i].pixels, shots.painted[i].width))
            << "markers drawn twice more changed the surface";
    }
    /* Where each marker was: the cross at the colour's hue and saturation, the value
       line on the top row (value 255), each channel line at its channel's column. */
    EXPECT_EQ(shots.hue, 239);
    EXPECT_EQ(shots.sat, 10);
    POINT centre = WheelMarkerCentre(shots.hue, shots.sat, r);
    std::vector<POINT> cross = Differences(shots.painted[0], shots.bare[0]);
    EXPECT_GE(cross.size(), 8u) << "no wheel marker";
    for (POINT p : cross) {
        bool onCross = (p.y == centre.y && abs(p.x - centre.x) <= 8) ||
                       (p.x == centre.x && abs(p.y - centre.y) <= 8);
        ASSERT_TRUE(onCross) << "wheel marker pixel at " << p.x << "," << p.y << ", centre "
                             << centre.x << "," << centre.y;
    }
    std::vector<POINT> line = Differences(shots.painted[1], shots.bare[1]);
    EXPECT_GE(line.size(), (size_t)value.width / 2) << "no value marker";
    for (POINT p : line) {
        ASSERT_EQ(p.y, 0) << "value marker pixel at " << p.x << "," << p.y;
    }
    const int channelValues[3] = {245, 245, 255};
    for (int channel = 0; channel < 3; channel++) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        const Capture& bar = shots.bare[2 + channel];
        std::vector<POINT> column = Differences(shots.painted[2 + channel], bar);
        EXPECT_GE(column.size(), (size_t)bar.height / 2) << "no channel marker";
        for (POINT p : column) {
            ASSERT_EQ(p.x, (bar.width - 1) * channelValues[channel] / 255)
                << "channel marker pixel at " << p.x << "," << p.y;
        }
    }

    std::string folder = ProgramDirectory() + "..\\screenshots\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string path = folder + "colorseldlg-depth" + std::to_string(XvfbDepth()) + ".png";
    EXPECT_EQ(SavePng(shots.dialog, path), "");
    printf("screenshot: %s\n", path.c_str());
}

/* The markers of colours whose cross reaches past the wheel's left edge (hue 0 at full
   saturation) and whose value line lies below the bar (value 0): nothing of them may
   land outside the controls, on the dialog's background. */
TEST_F(PickerSurfaces, MarkersStayInsideTheirControls) {
    struct Case {
        const char* name;
        int red, green, blue;
    };
    const Case cases[] = {{"red: the cross at the wheel's left rim", 255, 0, 0},
                          {"black: the value line below the bar", 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capture on, off;
        RECT surfaces[std::size(SURFACES)] = {};
        RECT window = {};
        WithPicker(owner.hwnd, c.red, c.green, c.blue, [&](HWND picker) {
            GetWindowRect(picker, &window);
            for (size_t i = 0; i < std::size(SURFACES); i++) {
                GetWindowRect(GetDlgItem(picker, SURFACES[i]), &surfaces[i]);
            }
            on = CaptureScreen(window);
            DrawMarkers(picker);
            WaitUntilIdle(picker);
            off = CaptureScreen(window);
            DrawMarkers(picker);
        });
        ASSERT_GT(on.width, 0) << "the picker did not appear";
        std::vector<POINT> changed = Differences(on, off);
        EXPECT_FALSE(changed.empty()) << "no marker at all";
        int inValueBar = 0;
        for (POINT p : changed) {
            POINT screen = {p.x + window.left, p.y + window.top};
            bool inside = false;
            for (size_t i = 0; i < std::size(SURFACES); i++) {
                inside = inside || PtInRect(&surfaces[i], screen);
            }
            ASSERT_TRUE(inside) << "marker pixel outside the controls at " << screen.x << ","
                                << screen.y;
            inValueBar += PtInRect(&surfaces[1], screen) != 0;
        }
        if (c.red + c.green + c.blue == 0) {
            /* Value 0 puts the line on the row below the bar, which is clipped away. */
            EXPECT_EQ(inValueBar, 0);
        }
    }
}

/* One step of a drag: the wheel at a hue and saturation, the value bar at a value,
   or a channel bar (0 red, 1 green, 2 blue) at a level. */
struct DragStep {
    enum Kind { WHEEL, VALUE, CHANNEL } kind;
    int a, b;
};

/* The controls the drag step paints, compared pixel by pixel, and the readouts, whose
   texts are compared (the system draws them). */
static const int DRAWN_CONTROLS[] = {IDC_PICK_WHEEL, IDC_PICK_VALUE, IDC_PICK_RED,
                                     IDC_PICK_GREEN, IDC_PICK_BLUE,  IDC_PICK_SWATCH};
static const int READOUT_CONTROLS[] = {IDC_PICK_RED_TEXT, IDC_PICK_GREEN_TEXT, IDC_PICK_BLUE_TEXT,
                                       IDC_PICK_HUE_TEXT, IDC_PICK_SAT_TEXT,   IDC_PICK_VAL_TEXT};

struct ControlShots {
    std::vector<Capture> drawn;
    std::string readouts;
};

/* Opens the picker on the colour, takes the steps through the module's drag step
   and shoots every control it draws. */
static ControlShots ShootAfterSteps(HWND owner, int red, int green, int blue,
                                    const std::vector<DragStep>& steps) {
    ControlShots shots;
    WithPicker(owner, red, green, blue, [&](HWND picker) {
        for (const DragStep& step : steps) {
            PickerColorRecord changed = PickerColor;
            if (step.kind == DragStep::WHEEL) {
                changed.hue = step.a;
                changed.sat = step.b;
            } else if (step.kind == DragStep::VALUE) {
                changed.val = step.a;
            } else {
                changed.*CHANNEL_FIELDS[step.a] = step.b;
            }
            ShowPickerChange(picker, changed, step.kind != DragStep::CHANNEL);
        }
        WaitUntilIdle(picker);
        for (int id : DRAWN_CONTROLS) {
            shots.drawn.push_back(CaptureControl(GetDlgItem(picker, id)));
        }
        for (int id : READOUT_CONTROLS) {
            char text[32] = "";
            GetWindowTextA(GetDlgItem(picker, id), text, (int)std::size(text));
            shots.readouts += std::string(text) + "|";
        }
    });
    return shots;
}

/* Steps that move some markers and leave others (and the readouts and swatch) as they
   were, ending on a channel bar so that the colour's hue, saturation and value are
   those a picker opened on its channels shows: the controls then look exactly as in
   that freshly opened picker. */
TEST_F(PickerSurfaces, DragStepsLeaveTheControlsAsAFreshPickerOnTheirColour) {
    const struct {
        const char* name;
        int red, green, blue;
        std::vector<DragStep> steps;
    } cases[] = {
        {"wheel moves, one of them to the same place, then value and red",
         245,
         245,
         255,
         {{DragStep::WHEEL, 100, 200},
          {DragStep::WHEEL, 101, 200},
          {DragStep::WHEEL, 101, 200},
          {DragStep::WHEEL, 101, 201},
          {DragStep::VALUE, 180, 0},
          {DragStep::CHANNEL, 0, 30}}},
        {"channel steps, one to the level it has",
         10,
         200,
         30,
         {{DragStep::CHANNEL, 1, 201},
          {DragStep::CHANNEL, 1, 201},
          {DragStep::CHANNEL, 2, 90},
          {DragStep::CHANNEL, 0, 91}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlShots dragged = ShootAfterSteps(owner.hwnd, c.red, c.green, c.blue, c.steps);
        ASSERT_EQ(std::size(DRAWN_CONTROLS), dragged.drawn.size()) << "the picker did not appear";
        int red = PickerColor.red, green = PickerColor.green, blue = PickerColor.blue;
        ControlShots fresh = ShootAfterSteps(owner.hwnd, red, green, blue, {});
        ASSERT_EQ(std::size(DRAWN_CONTROLS), fresh.drawn.size()) << "the picker did not reopen";
        EXPECT_EQ(fresh.readouts, dragged.readouts);
        for (size_t i = 0; i < fresh.drawn.size(); i++) {
            std::vector<POINT> differ = Differences(fresh.drawn[i], dragged.drawn[i]);
            EXPECT_TRUE(differ.empty())
                << "control " << DRAWN_CONTROLS[i] << ": " << differ.size()
                << " pixels differ, the first at " << differ[0].x << "," << differ[0].y
                << " (colour " << Hex((unsigned)(red << 16 | green << 8 | blue)) << ")";
        }
    }
}

/* How a solid colour shows on the screen: exact at 32 bits; the 16-bit screen keeps
   the top five bits of each channel (a brush is not dithered). */
static unsigned SolidShown(unsigned rgb) {
    return XvfbDepth() == 16 ? rgb & 0xF8F8F8 : rgb;
}

/* The pixels of a capture that differ from one colour: how many, and the first. */
static testing::AssertionResult AllPixels(const Capture& capture, unsigned rgb) {
    if (capture.pixels.empty()) {
        return testing::AssertionFailure() << "nothing captured";
    }
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < capture.pixels.size(); i++) {
        if (Seen(capture, (int)(i % capture.width), (int)(i / capture.width)) != rgb) {
            first = wrong++ == 0 ? i : first;
        }
    }
    if (wrong > 0) {
        return testing::AssertionFailure()
               << wrong << " of " << capture.pixels.size() << " pixels differ from " << Hex(rgb)
               << ", the first at " << first % capture.width << "," << first / capture.width << ": "
               << Hex(capture.pixels[first]);
    }
    return testing::AssertionSuccess();
}

/* The picker's own swatch shows the colour it opened on, and each new colour it is
   painted with, over its whole client area. Channels that differ in their top five
   bits tell red from blue at either depth. */
TEST_F(PickerSurfaces, TheSwatchShowsTheColourInItsOwnChannels) {
    struct Case {
        const char* name;
        unsigned opened, painted; /* 0xRRGGBB */
    };
    const Case cases[] = {
        {"red low, blue high, then the reverse", 0x2080F0, 0xF08020},
        {"one channel each", 0xFF0000, 0x0000FF},
        {"green alone, then grey", 0x00C800, 0x606060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capture opened, painted;
        WithPicker(owner.hwnd, (int)(c.opened >> 16), (int)(c.opened >> 8 & 255),
                   (int)(c.opened & 255), [&](HWND picker) {
                       HWND swatch = GetDlgItem(picker, IDC_PICK_SWATCH);
                       opened = CaptureControl(swatch);
                       PickerColor.red = (int)(c.painted >> 16);
                       PickerColor.green = (int)(c.painted >> 8 & 255);
                       PickerColor.blue = (int)(c.painted & 255);
                       PaintSwatch(picker);
                       WaitUntilIdle(picker);
                       painted = CaptureControl(swatch);
                   });
        EXPECT_TRUE(AllPixels(opened, SolidShown(c.opened))) << "as opened";
        EXPECT_TRUE(AllPixels(painted, SolidShown(c.painted))) << "painted anew";
    }
}
