#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <sstream>
#include <utility>

#include "image/draw.h"
#include "assertions.h"
#include "stepped_drawing.h"
#include "test_support.h"

typedef std::set<std::pair<int, int>> PointSet;

static const unsigned BACKGROUND = 0x070707u;

/* Every pixel of the image that is not the background, and checks that
   they all hold the expected colour. */
static PointSet DrawnPoints(const TestImage& image, unsigned colour, const char* name) {
    PointSet points;
    for (int y = 0; y < image.Height(); y++) {
        for (int x = 0; x < image.Width(); x++) {
            unsigned pixel = image.Pixel(x, y);
            if (pixel != BACKGROUND) {
                EXPECT_EQ(colour, pixel) << name << " at " << x << "," << y;
                points.insert(std::make_pair(x, y));
            }
        }
    }
    return points;
}

static std::string Describe(const PointSet& points) {
    std::ostringstream text;
    for (const auto& p : points) {
        text << "(" << p.first << "," << p.second << ") ";
    }
    return text.str();
}

/* Row y from column x0 to x1 and column x from row y0 to y1, as point sets. */
static void AddRow(PointSet* points, int y, int x0, int x1) {
    for (int x = x0; x <= x1; x++) {
        points->insert(std::make_pair(x, y));
    }
}
static void AddColumn(PointSet* points, int x, int y0, int y1) {
    for (int y = y0; y <= y1; y++) {
        points->insert(std::make_pair(x, y));
    }
}

enum Shape { LINE, FRAME };

struct DrawCase {
    const char* name;
    Shape shape;
    int x1, y1, x2, y2;
    PointSet expected;
};

static PointSet FrameOutline(int left, int top, int right, int bottom) {
    PointSet points;
    AddRow(&points, top, left, right);
    AddRow(&points, bottom, left, right);
    AddColumn(&points, left, top, bottom);
    AddColumn(&points, right, top, bottom);
    return points;
}

TEST(DibDraw, LinesAndFramesVisitExactlyTheirPixels) {
    PointSet clippedFrame;
    AddRow(&clippedFrame, 2, 0, 2);
    AddColumn(&clippedFrame, 2, 0, 2);
    PointSet pastRightEdge; /* its right side, column 20, is outside */
    AddRow(&pastRightEdge, 1, 9, 11);
    AddRow(&pastRightEdge, 3, 9, 11);
    AddColumn(&pastRightEdge, 9, 1, 3);
    PointSet clippedLine;
    for (int i = 0; i < 3; i++) {
        clippedLine.insert(std::make_pair(i, i)); /* (-3,-3)..(-1,-1) skipped, (3,3) is the end */
    }
    const DrawCase cases[] = {
        {"shallow line", LINE, 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"error starts at zero", LINE, 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {"diagonal tie takes x", LINE, 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {"steep line backwards",
         LINE,
         1,
         10,
         0,
         4,
         {{1, 10}, {1, 9}, {1, 8}, {0, 7}, {0, 6}, {0, 5}}},
        {"horizontal leftwards", LINE, 3, 5, 0, 5, {{3, 5}, {2, 5}, {1, 5}}},
        {"vertical upwards", LINE, 4, 3, 4, 0, {{4, 3}, {4, 2}, {4, 1}}},
        {"single point draws nothing", LINE, 2, 2, 2, 2, {}},
        {"one step draws the start", LINE, 7, 7, 8, 8, {{7, 7}}},
        {"start outside is stepped", LINE, -3, -3, 3, 3, clippedLine},
        {"frame corners reversed", FRAME, 6, 9, 2, 3, FrameOutline(2, 3, 6, 9)},
        {"frame corners in order", FRAME, 2, 3, 6, 9, FrameOutline(2, 3, 6, 9)},
        {"frame of one row", FRAME, 4, 5, 1, 5, FrameOutline(1, 5, 4, 5)},
        {"frame of one column", FRAME, 3, 8, 3, 2, FrameOutline(3, 2, 3, 8)},
        {"frame of one pixel", FRAME, 5, 5, 5, 5, {{5, 5}}},
        {"frame partly outside", FRAME, -3, -3, 2, 2, clippedFrame},
        {"frame around the image", FRAME, -1, -1, 12, 12, {}},
        {"frame past the right edge", FRAME, 9, 1, 20, 3, pastRightEdge},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(12, 12, 24, 7);
        /* 300 is stored as its low 8 bits, 44. */
        if (c.shape == LINE) {
            DibDrawLine(image.dib, c.x1, c.y1, c.x2, c.y2, 300, 0x22, 0x33);
        } else {
            DibDrawFrame(image.dib, c.x1, c.y1, c.x2, c.y2, 300, 0x22, 0x33);
        }
        PointSet drawn = DrawnPoints(image, 0x2C2233u, c.name);
        EXPECT_EQ(c.expected, drawn) << "drew " << Describe(drawn);
        EXPECT_TRUE(image.GuardIntact());
    }
}

/* Calls on a null image, interleaved with drawing into a real one, change
   nothing: the real image ends byte for byte as without them. */
TEST(DibDraw, NullImageDrawsNothing) {
    TestImage plain(12, 12, 24, 7), interleaved(12, 12, 24, 7);
    DibDrawFrame(plain.dib, 1, 1, 10, 10, 10, 20, 30);
    DibDrawLine(plain.dib, 0, 11, 11, 0, 40, 50, 60);

    DibDrawFrame(nullptr, 0, 0, 5, 5, 1, 2, 3);
    DibDrawFrame(interleaved.dib, 1, 1, 10, 10, 10, 20, 30);
    DibDrawLine(nullptr, 0, 0, 5, 5, 1, 2, 3);
    DibDrawFrame(nullptr, -3, 2, 40, 9, 4, 5, 6);
    DibDrawLine(interleaved.dib, 0, 11, 11, 0, 40, 50, 60);
    DibDrawLine(nullptr, 11, 0, 0, 11, 7, 8, 9);

    EXPECT_TRUE(SameBytes(plain.Snapshot(), interleaved.Snapshot()));
    EXPECT_EQ(0x0A141Eu, interleaved.Pixel(1, 5)) << "the real frame was drawn";
    EXPECT_TRUE(interleaved.GuardIntact());
}

/* An image wider than the edge-row buffer: the edges are still drawn in full,
   across the buffer's boundary, without writing past the image. */
TEST(DibDraw, FrameWiderThanTheEdgeBuffer) {
    const int width = DRAW_EDGE_ROW_PIXELS * 2 + 10;
    TestImage image(width, 4, 24, 7);
    DibDrawFrame(image.dib, -5, 0, width + 1000, 2, 0, 0, 255);
    for (int y = 0; y < 4; y++) {
        int wrong = 0, firstWrong = -1;
        for (int x = 0; x < width; x++) {
            unsigned expected = y == 0 || y == 2 ? 0x0000FFu : BACKGROUND;
            if (image.Pixel(x, y) != expected) {
                if (firstWrong < 0) {
                    firstWrong = x;
                }
                wrong++;
            }
        }
        EXPECT_EQ(0, wrong) << "row " << y << " first wrong column " << firstWrong;
    }
    EXPECT_TRUE(image.GuardIntact());

    /* A frame whose visible span starts inside the image and crosses the
       buffer's width from there. */
    TestImage second(width, 3, 24, 7);
    DibDrawFrame(second.dib, 3, 0, width - 2, 2, 0, 255, 0);
    for (int x = 0; x < width; x++) {
        unsigned expected = x >= 3 && x <= width - 2 ? 0x00FF00u : BACKGROUND;
        ASSERT_EQ(expected, second.Pixel(x, 0)) << "top edge at " << x;
        ASSERT_EQ(expected, second.Pixel(x, 2)) << "bottom edge at " << x;
        unsigned side = x == 3 || x == width - 2 ? 0x00FF00u : BACKGROUND;
        ASSERT_EQ(side, second.Pixel(x, 1)) << "middle row at " << x;
    }
    EXPECT_TRUE(second.GuardIntact());
}

/* Corners at the ends of the integer range: the side inside the image is drawn
   through all its rows, nothing overflows and the loop stays bounded. */
TEST(DibDraw, ExtremeCoordinates) {
    TestImage image(6, 5, 24, 7);
    DibDrawFrame(image.dib, 1, INT_MIN, INT_MAX, INT_MAX, 0, 0, 255);
    PointSet expected;
    AddColumn(&expected, 1, 0, 4);
    EXPECT_EQ(expected, DrawnPoints(image, 0x0000FFu, "extreme frame"));

    EXPECT_TRUE(image.GuardIntact());
}

/* Lines that only clip through the image, or miss it, write exactly what
   stepping every position writes: ends near the image, far outside it, in
   every direction, on images down to one pixel. */
TEST(DibDraw, ClippedLineWritesWhatSteppingWrites) {
    std::mt19937 random(20240611);
    const int sizes[][2] = {{12, 12}, {1, 1}, {1, 7}, {9, 1}, {5, 30}};
    const int reaches[] = {3, 20, 200, 100000};
    for (const auto& size : sizes) {
        for (int reach : reaches) {
            std::uniform_int_distribution<int> coordinate(-reach, reach + 12);
            for (int n = 0; n < 300; n++) {
                int x1 = coordinate(random), y1 = coordinate(random);
                int x2 = coordinate(random), y2 = coordinate(random);
                TestImage drawn(size[0], size[1], 24, 7), stepped(size[0], size[1], 24, 7);
                DibDrawLine(drawn.dib, x1, y1, x2, y2, 300, 0x22, 0x33);
                SteppedLine(stepped.dib, x1, y1, x2, y2, 300, 0x22, 0x33);
                ASSERT_TRUE(SameBytes(stepped.Snapshot(), drawn.Snapshot()))
                    << "line (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") on " << size[0]
                    << "x" << size[1];
                EXPECT_TRUE(drawn.GuardIntact());
            }
        }
    }
}

/* Ends at the limits of the integer range: only the visible run is stepped,
   so these return at once, and they write the pixels the geometry gives. */
TEST(DibDraw, LinesAcrossTheWholeIntegerRange) {
    PointSet row, column, diagonal, tail = {{4, 4}, {5, 5}};
    AddRow(&row, 3, 0, 7);
    AddColumn(&column, 5, 0, 5);
    for (int i = 0; i < 6; i++) {
        diagonal.insert(std::make_pair(i, i)); /* x - y stays 0 all the way */
    }
    const struct {
        const char* name;
        int x1, y1, x2, y2;
        PointSet expected;
    } cases[] = {
        {"row 3 end to end", INT_MIN, 3, INT_MAX, 3, row},
        {"column 5 end to end", 5, INT_MAX, 5, INT_MIN, column},
        {"the diagonal", INT_MIN, INT_MIN, INT_MAX, INT_MAX, diagonal},
        {"the other diagonal (x + y stays -1)", INT_MAX, INT_MIN, INT_MIN, INT_MAX, {}},
        {"ends inside, the end point unwritten", INT_MAX, INT_MAX, 3, 3, tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(8, 6, 24, 7);
        DibDrawLine(image.dib, c.x1, c.y1, c.x2, c.y2, 0, 0, 255);
        PointSet drawn = DrawnPoints(image, 0x0000FFu, c.name);
        EXPECT_EQ(Describe(c.expected), Describe(drawn));
        EXPECT_TRUE(image.GuardIntact());
    }
}
