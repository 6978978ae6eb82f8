/*
 * Checks the texts BuildBandTexts writes for a table of view months and birth dates, comparing
 * title, birth line and legend character by character. The function takes only the output
 * structure, so each case passes its input through the global BioSettings, which must be filled
 * before the call.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <string>

#include "chart/bands.h"
#include "settings/settings.h"

/* The exact bytes of the band texts: "%d" conversions of the fields as they
   are, the title's spelling as it stands, the legend in the curves' order. */
TEST(BuildBandTexts, FormatsTheFieldsAsTheyAre) {
    // The inputs run year, month, day, while the texts put the month before the year and the day
    // first: 2001, 3, 1980, 2, 9 must give 3/2001 and 9/2/1980. Month 13, month 0 and day 40 must
    // come out unclamped.
    const struct {
        const char* name;
        int viewYear, viewMonth, birthYear, birthMonth, birthDay;
        const char* title;
        const char* birthLine;
    } cases[] = {
        {"defaults", 2000, 6, 1970, 7, 6, "Biorythm of the month of 6/2000",
         "for the people born on 6/7/1970"},
        {"two-digit day and month", 2010, 12, 1985, 11, 28, "Biorythm of the month of 12/2010",
         "for the people born on 28/11/1985"},
        {"one-digit day, two-digit month", 1999, 10, 1901, 10, 1,
         "Biorythm of the month of 10/1999", "for the people born on 1/10/1901"},
        {"day and month that could be swapped", 2001, 3, 1980, 2, 9,
         "Biorythm of the month of 3/2001", "for the people born on 9/2/1980"},
        {"damaged months", 2000, 13, 1970, 0, 40, "Biorythm of the month of 13/2000",
         "for the people born on 40/0/1970"},
        {"large and negative years", INT_MAX, -1, INT_MIN, 12, 31,
         "Biorythm of the month of -1/2147483647", "for the people born on 31/12/-2147483648"},
        {"editor limits", 3000, 1, 1, 1, 1, "Biorythm of the month of 1/3000",
         "for the people born on 1/1/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filling the record before the five fields are set leaves the others at a conspicuous
        // nonzero value, so a text built from a wrong field does not match by luck.
        memset(&BioSettings, 0x5A, sizeof(BioSettings));
        BioSettings.viewYear = c.viewYear;
        BioSettings.viewMonth = c.viewMonth;
        BioSettings.birthYear = c.birthYear;
        BioSettings.birthMonth = c.birthMonth;
        BioSettings.birthDay = c.birthDay;
        BandTexts texts;
        // The filler is nonzero, so a text written without its terminator runs on into it and
        // fails the comparison instead of ending at a zero already there.
        memset(&texts, 0x5A, sizeof(texts));
        BuildBandTexts(&texts);
        EXPECT_EQ(std::string(c.title), std::string(texts.title));
        EXPECT_EQ(std::string(c.birthLine), std::string(texts.birthLine));
        // The legend is the same in every case, whatever the dates.
        EXPECT_EQ(std::string("Physical"), std::string(texts.legend[0]));
        EXPECT_EQ(std::string("Emotional"), std::string(texts.legend[1]));
        EXPECT_EQ(std::string("Intellectual"), std::string(texts.legend[2]));
    }
}
