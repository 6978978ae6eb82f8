/*
 * Draws the same chart area into two equal images, once by the sweep and once by the stepped form,
 * and requires identical bytes. The tests choose image shapes and write the global BioSettings,
 * then hand each shape to Compare, which repeats the drawing under three values of the global
 * chartSweepLimit. The fixture keeps copies of both globals and restores them, so neither change
 * outlives a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/chart.h"
#include "assertions.h"
#include "plain_forms.h"
#include "settings/settings.h"
#include "stepped_drawing.h"
#include "test_support.h"

/* The one-sweep chart against the column-by-column forms, with the curves
   drawn in the sweep and, past the memory limit, after it. */
class ChartSweep : public testing::Test {
  protected:
    // The globals are copied before LoadSettings runs, so the copies hold the values from before
    // the test, whatever is written later.
    void SetUp() override {
        saved = BioSettings;
        savedLimit = chartSweepLimit;
        TempDir empty;
        LoadSettings(empty.Path());
    }
    void TearDown() override {
        BioSettings = saved;
        chartSweepLimit = savedLimit;
    }
    /* Both paths against the stepped form on one image shape. */
    void Compare(int width, int height, int top, int rows, unsigned char fill) {
        // The third limit depends on the image: 600 by 400 gives 7200 + 1608 + 8 = 8816.
        const long long limits[] = {CHART_SWEEP_LIMIT, 0, 12LL * width + 4LL * (height + 2) + 8};
        for (long long limit : limits) {
            SCOPED_TRACE("limit " + std::to_string(limit));
            chartSweepLimit = limit;
            // Equal fill bytes make pixels that neither drawing touches compare equal.
            TestImage swept(width, height, 24, fill), stepped(width, height, 24, fill);
            DrawChartArea(swept.dib, top, rows);
            SteppedChartArea(stepped.dib, top, rows);
            // A failed ASSERT leaves Compare only; the calling test goes on with its next shape.
            ASSERT_TRUE(SameBytes(stepped.Snapshot(), swept.Snapshot()));
            ASSERT_TRUE(swept.GuardIntact());
        }
    }
    BioSettingsRecord saved;
    long long savedLimit = 0;
};

TEST_F(ChartSweep, ShapesOfEveryKind) {
    const struct {
        const char* name;
        int width, height, top, rows;
    } shapes[] = {
        {"default image", 600, 400, 80, 320},
        {"wide and low", 2000, 12, 2, 10},
        {"tall and narrow: steep segments", 3, 3000, 600, 2400},
        {"two columns", 2, 500, 100, 400},
        {"one column", 1, 50, 10, 40},
        {"area past the bottom", 90, 60, 30, 100},
        {"area above the top", 90, 60, -50, 80},
        {"even height reaching one row below", 64, 50, 10, 40},
        {"empty area, zero line alone", 40, 30, 12, 0},
        {"negative area", 40, 30, 20, -9},
        {"zero line outside the image", 40, 30, -40, 20},
        {"large", 1920, 1080, 216, 864},
    };
    const struct {
        const char* name;
        int viewYear, viewMonth, birthYear, birthMonth, birthDay;
    } months[] = {
        {"June 2000", 2000, 6, 1970, 7, 6},
        {"February", 2024, 2, 1985, 3, 17},
        {"December, other phases", 1999, 12, 2001, 12, 31},
    };
    // Only these five fields change; the others keep what SetUp loaded.
    for (const auto& month : months) {
        BioSettings.viewYear = month.viewYear;
        BioSettings.viewMonth = month.viewMonth;
        BioSettings.birthYear = month.birthYear;
        BioSettings.birthMonth = month.birthMonth;
        BioSettings.birthDay = month.birthDay;
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(month.name) + ", " + shape.name);
            Compare(shape.width, shape.height, shape.top, shape.rows, 7);
        }
    }
}

TEST_F(ChartSweep, RandomShapesAndSettings) {
    TestRandom random(4242);
    for (int n = 0; n < 300; n++) {
        int width = random.Range(1, 260), height = random.Range(1, 260);
        // Images are at most 260 rows high, so these ranges also give areas above, below or across
        // an edge, and negative row counts.
        int top = random.Range(-80, 280), rows = random.Range(-100, 400);
        RandomSettings(&random);
        SCOPED_TRACE(AreaCaseName(n, width, height, top, rows));
        Compare(width, height, top, rows, (unsigned char)random.Range(0, 255));
    }
}
