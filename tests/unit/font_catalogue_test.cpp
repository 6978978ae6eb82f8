/*
 * Tests the font catalogue, which lives in globals: a first pass counts the acceptable faces, a
 * second stores them in a block of fixed capacity, and lookups then search the stored records by
 * name. Most tests feed a synthetic font list straight to the enumeration callback, so the results
 * do not depend on installed fonts; the last one runs the real build against a window. Because the
 * state is global, the fixture clears it before and after each test.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <iterator>

#include "text/text.h"
#include "test_support.h"

/* Gives every test an empty catalogue and leaves one behind. */
class FontCatalogueTest : public testing::Test {
  protected:
    // Reset leaves fontPass at 0, the counting pass, so a test that wants records stored must call
    // StartFilling or set the pass itself.
    void SetUp() override {
        Reset();
    }
    void TearDown() override {
        // The block is released through the fixture's own pointer, since Reset only clears the
        // globals and frees nothing.
        GlobalFreeLocked(block);
        Reset();
    }
    static void Reset() {
        fontEntries = nullptr;
        fontCount = 0;
        fontPass = 0;
        fontCapacity = 0;
    }
    /* A filling pass into a block of `records` records followed by a guard
       region of one record's size. */
    void StartFilling(int records) {
        // One record more than the capacity is allocated, so a store just past the end lands in
        // the guard pattern instead of foreign memory.
        block = (unsigned char*)GlobalAllocLocked((records + 1) * (long long)sizeof(FontEntry));
        memset(block + records * sizeof(FontEntry), 0xA5, sizeof(FontEntry));
        guardRecords = records;
        fontEntries = (FontEntry*)block;
        // The capacity leaves out the guard record, so a correct filling pass never reaches it.
        fontCapacity = records;
        fontCount = 0;
        fontPass = 1;
    }
    bool GuardIntact() const {
        for (size_t i = 0; i < sizeof(FontEntry); i++) {
            if (block[guardRecords * sizeof(FontEntry) + i] != 0xA5) {
                return false;
            }
        }
        return true;
    }
    unsigned char* block = nullptr;
    int guardRecords = 0;
};

struct SyntheticFont {
    const char* face;
    DWORD type;
    BYTE pitchAndFamily;
    BYTE charSet;
};

// Plays the part of the system's enumeration by calling AddFontEntry once per font, in list order.
// The callback must return 1 even for a face it rejects or has no room for, because 0 would end a
// real enumeration early.
static void Enumerate(const SyntheticFont* fonts, size_t count) {
    for (size_t i = 0; i < count; i++) {
        LOGFONTA logFont;
        memset(&logFont, 0, sizeof(logFont));
        // The structure was zeroed and at most 31 of its 32 name bytes are copied, so even
        // LONGEST_FACE stays terminated.
        strncpy(logFont.lfFaceName, fonts[i].face, sizeof(logFont.lfFaceName) - 1);
        logFont.lfPitchAndFamily = fonts[i].pitchAndFamily;
        logFont.lfCharSet = fonts[i].charSet;
        TEXTMETRICA metric;
        memset(&metric, 0, sizeof(metric));
        EXPECT_EQ(1, AddFontEntry(&logFont, &metric, fonts[i].type, 0)) << fonts[i].face;
    }
}

static const char LONGEST_FACE[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"; /* 31 bytes */

// The numbers differ between fonts that share a name, so a lookup reveals which record answered.
// The rejected entries are a raster font, one with no type bits, and two names starting with an at
// sign; a device font passes because its TrueType bit is set too.
static const SyntheticFont SYNTHETIC_FONTS[] = {
    {"Arial", TRUETYPE_FONTTYPE, 0x22, 0},
    {"Courier", RASTER_FONTTYPE, 0x31, 0},
    {"Modern", 0, 0x32, 255},
    {"@MS Gothic", TRUETYPE_FONTTYPE, 0x11, 0x22},
    {"MS Gothic", TRUETYPE_FONTTYPE, 0x31, 128},
    {"Arial", TRUETYPE_FONTTYPE, 0x99, 0x77},
    {"Device Face", TRUETYPE_FONTTYPE | DEVICE_FONTTYPE, 0x12, 2},
    {"@Lone Vertical", TRUETYPE_FONTTYPE, 0x13, 3},
    {LONGEST_FACE, TRUETYPE_FONTTYPE, 0x14, 4},
};

/* Accepted above: Arial, MS Gothic, Arial (again), Device Face, the longest. */
enum { SYNTHETIC_ACCEPTED = 5 };

// Duplicates are counted as well: Arial appears twice and makes up two of the five.
TEST_F(FontCatalogueTest, CountingPassCountsTrueTypeFacesWithoutAtSign) {
    Enumerate(SYNTHETIC_FONTS, std::size(SYNTHETIC_FONTS));
    EXPECT_EQ(SYNTHETIC_ACCEPTED, fontCount);
    EXPECT_EQ(nullptr, fontEntries);
}

struct LookupCase {
    const char* name;
    int pitchAndFamily;
    int charSet;
};

// A lookup drops one leading at sign and then needs an exact, case-sensitive match. So @MS Gothic
// finds MS Gothic and gives 0x31 and 128, not the 0x11 and 0x22 of the rejected vertical face,
// while @@MS Gothic finds nothing. Arial gives 0x22 from record 0 rather than 0x99 from record 2.
TEST_F(FontCatalogueTest, LookupsMatchWholeNamesBytewiseFirstRecordWins) {
    StartFilling(SYNTHETIC_ACCEPTED + 5);
    Enumerate(SYNTHETIC_FONTS, std::size(SYNTHETIC_FONTS));
    ASSERT_EQ(SYNTHETIC_ACCEPTED, fontCount);
    EXPECT_STREQ("Arial", fontEntries[0].faceName);
    EXPECT_STREQ("MS Gothic", fontEntries[1].faceName);
    EXPECT_STREQ(LONGEST_FACE, fontEntries[4].faceName);

    const LookupCase cases[] = {
        {"Arial", 0x22, 0},
        {"arial", 0, 0},
        {"Aria", 0, 0},
        {"Arial Black", 0, 0},
        {"MS Gothic", 0x31, 128},
        {"@MS Gothic", 0x31, 128},
        {"@@MS Gothic", 0, 0},
        {"@Arial", 0x22, 0},
        {"Courier", 0, 0},
        {"Modern", 0, 0},
        {"Device Face", 0x12, 2},
        {"Lone Vertical", 0, 0},
        {"@Lone Vertical", 0, 0},
        {LONGEST_FACE, 0x14, 4},
        {"", 0, 0},
        {"@", 0, 0},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.name + "'");
        EXPECT_EQ(c.pitchAndFamily, FontPitchAndFamily(c.name));
        EXPECT_EQ(c.charSet, FontCharSet(c.name));
    }
    EXPECT_TRUE(GuardIntact());
}

TEST_F(FontCatalogueTest, FillingPassStopsAtTheEndOfTheBlock) {
    /* More faces arrive than the block was made for. */
    StartFilling(2);
    Enumerate(SYNTHETIC_FONTS, std::size(SYNTHETIC_FONTS));
    // Arial and MS Gothic fill the two records; the three later accepted faces are dropped without
    // being counted, so Device Face is unknown below.
    EXPECT_EQ(2, fontCount);
    EXPECT_TRUE(GuardIntact());
    EXPECT_EQ(0x31, FontPitchAndFamily("MS Gothic"));
    EXPECT_EQ(0, FontPitchAndFamily("Device Face"));
}

TEST_F(FontCatalogueTest, WithoutABlockTheCatalogueStaysEmpty) {
    /* The state a build leaves when its block cannot be allocated. */
    fontPass = 1;
    Enumerate(SYNTHETIC_FONTS, std::size(SYNTHETIC_FONTS));
    EXPECT_EQ(0, fontCount);
    EXPECT_EQ(0, FontPitchAndFamily("Arial"));
    EXPECT_EQ(0, FontCharSet("MS Gothic"));
}

TEST_F(FontCatalogueTest, LookupBeforeAnyBuildGivesZero) {
    EXPECT_EQ(0, FontPitchAndFamily("Arial"));
    EXPECT_EQ(0, FontCharSet("Arial"));
    // A null name must also give 0.
    EXPECT_EQ(0, FontCharSet(nullptr));
}

// One face can be reported several times, for instance once per character set, so the type bits
// are gathered with OR into the DWORD whose address arrives in data. Returning 1 keeps the
// enumeration going.
static int CALLBACK CollectFontTypes(const LOGFONTA*, const TEXTMETRICA*, DWORD type, LPARAM data) {
    *(DWORD*)data |= type;
    return 1;
}

TEST_F(FontCatalogueTest, RealBuildListsTrueTypeFacesOfTheWindow) {
    HostWindow host;
    ASSERT_NE(nullptr, host.hwnd);
    EXPECT_EQ(1, BuildFontCatalogue(host.hwnd));
    ASSERT_NE(nullptr, fontEntries);
    EXPECT_GE(fontCount, 1);
    /* Nothing was installed between the passes: five spare records. */
    EXPECT_EQ(fontCount + 5, fontCapacity);
    for (int i = 0; i < fontCount; i++) {
        const FontEntry& entry = fontEntries[i];
        // This has to stop the test on failure, because the strcmp and strcpy calls below rely on
        // a terminated name.
        ASSERT_LT(strnlen(entry.faceName, sizeof(entry.faceName)), sizeof(entry.faceName));
        EXPECT_NE('@', entry.faceName[0]) << entry.faceName;
        EXPECT_NE('\0', entry.faceName[0]) << "record " << i;
        /* The lookup finds the first record of this name. */
        int first = 0;
        // Ends at record i at the latest, where the name equals itself, so it only visits names
        // whose terminator has been checked.
        while (strcmp(fontEntries[first].faceName, entry.faceName) != 0) {
            first++;
        }
        EXPECT_EQ(fontEntries[first].pitchAndFamily, FontPitchAndFamily(entry.faceName))
            << entry.faceName;
        EXPECT_EQ(fontEntries[first].charSet, FontCharSet(entry.faceName)) << entry.faceName;
    }
    /* Every stored face is one the system reports as TrueType. */
    HDC dc = GetDC(host.hwnd);
    for (int i = 0; i < fontCount; i++) {
        LOGFONTA query;
        memset(&query, 0, sizeof(query));
        // With this character set and a face name, the enumeration covers that face in every
        // character set it supports.
        query.lfCharSet = DEFAULT_CHARSET;
        strcpy(query.lfFaceName, fontEntries[i].faceName);
        DWORD types = 0;
        EnumFontFamiliesExA(dc, &query, CollectFontTypes, (LPARAM)&types, 0);
        EXPECT_TRUE(types & TRUETYPE_FONTTYPE) << fontEntries[i].faceName << " types " << types;
    }
    ReleaseDC(host.hwnd, dc);
    // The fixture's block is still null in this test, so TearDown would not release the records
    // the real build allocated.
    FreeFontCatalogue();
}
