/*
 * Checks loading and saving of the settings record against real files in temporary directories. A
 * test puts bytes on disk or known values in BioSettings, calls LoadSettings or SaveSettings, then
 * compares the record and the file. RecordValues and Ints turn memory and disk into the same kind
 * of integer list, and Join makes text of it so that a failed comparison prints the values.
 * BioSettings is one global that outlives a test, so tests fill or load it before they rely on it.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include "settings/settings.h"
#include "assertions.h"
#include "test_support.h"

// In the record's field order: birthYear is entry 0 and backRed entry 12, at bytes 0 and 48 of the
// file.
static const std::vector<int> DEFAULTS = {1970, 7,    6,  2000, 6,   12,  1970, 7,
                                          6,    1996, 11, 16,   245, 245, 255};

static std::vector<int> RecordValues() {
    // Reads the record as 15 consecutive ints, which holds only while its fields are all 32-bit
    // ints without padding; 15 times 4 gives the 60 bytes of a full file.
    const int* fields = (const int*)&BioSettings;
    return std::vector<int>(fields, fields + 15);
}

static std::string Join(const std::vector<int>& values) {
    std::string text;
    for (int v : values) {
        text += std::to_string(v) + " ";
    }
    return text;
}

/* The 32-bit little-endian integers a file holds. */
static std::vector<int> Ints(const std::vector<unsigned char>& bytes) {
    std::vector<int> values;
    // Adding to i rather than subtracting from size() keeps inputs under four bytes from wrapping
    // the unsigned size. Leftover bytes are dropped: 6 bytes give one integer.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        // The top byte is shifted as unsigned because 128 or more shifted by 24 does not fit a
        // signed int. FE FF FF FF gives -2.
        values.push_back((int)(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                               (unsigned)bytes[i + 3] << 24));
    }
    return values;
}

TEST(LoadSettings, NoFileGivesDefaultsAndCreatesNothing) {
    TempDir dir;
    // A field the load failed to set would show up as 0x5A5A5A5A.
    memset(&BioSettings, 0x5A, sizeof(BioSettings));
    EXPECT_EQ(1, LoadSettings(dir.Path()));
    EXPECT_EQ(Join(DEFAULTS), Join(RecordValues()));
    EXPECT_FALSE(FileExists(dir.File("vy_bio.dat")));
}

TEST(LoadSettings, ShortFileOverwritesOnlyLeadingFields) {
    TempDir dir;
    WriteFileBytes(dir.File("vy_bio.dat"), IntBytes({1999, 2, 3, 2005, 9}));
    memset(&BioSettings, 0, sizeof(BioSettings)); /* as in a freshly loaded module */
    EXPECT_EQ(1, LoadSettings(dir.Path()));
    // The 20 bytes fill five fields and the other ten stay 0: the defaults apply when there is no
    // file, not when it is short.
    EXPECT_EQ(Join({1999, 2, 3, 2005, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), Join(RecordValues()));

    /* Later loads keep what the record held before. */
    BioSettings.backBlue = 77;
    LoadSettings(dir.Path());
    EXPECT_EQ(77, BioSettings.backBlue);
}

// Numbers such as 13, 99 and 1 << 30 reach the record unchanged, so code that uses a field as an
// index must bound it itself.
TEST(LoadSettings, ValuesAreNotValidated) {
    TempDir dir;
    std::vector<int> values = {-5, 13, 99, 0, -7, 1, 2, 0, 40, 3001, 100, -1, 300, -20, 1 << 30};
    WriteFileBytes(dir.File("vy_bio.dat"), IntBytes(values));
    LoadSettings(dir.Path());
    EXPECT_EQ(Join(values), Join(RecordValues()));
}

TEST(SaveSettings, RoundTripIsByteExact) {
    TempDir dir;
    std::vector<unsigned char> bytes(60);
    for (size_t i = 0; i < bytes.size(); i++) {
        // 37 is odd, so the 60 bytes all differ modulo 256 (11, 48, 85 and so on) and a byte lost
        // or moved shows.
        bytes[i] = (unsigned char)(i * 37 + 11);
    }
    WriteFileBytes(dir.File("vy_bio.dat"), bytes);
    LoadSettings(dir.Path());
    EXPECT_EQ(1, SaveSettings(dir.Path()));
    EXPECT_TRUE(SameBytes(bytes, ReadFileBytes(dir.File("vy_bio.dat"))));
}

TEST(SaveSettings, LongFileIsReadUpTo60BytesAndSavedAs60) {
    TempDir dir;
    std::vector<int> values = {1980, 1, 2, 2001, 3, 4, 1981, 5, 6, 1982, 7, 8, 9, 10, 11};
    std::vector<unsigned char> bytes = IntBytes(values);
    std::vector<unsigned char> longFile = bytes;
    longFile.resize(100, 0xEE);
    WriteFileBytes(dir.File("vy_bio.dat"), longFile);
    LoadSettings(dir.Path());
    EXPECT_EQ(Join(values), Join(RecordValues()));
    EXPECT_EQ(1, SaveSettings(dir.Path()));
    // The 40 bytes of 0xEE must be gone: a save that only overwrote the start would leave 100
    // bytes.
    EXPECT_TRUE(SameBytes(bytes, ReadFileBytes(dir.File("vy_bio.dat"))));
}

TEST(SaveSettings, WritesRecordInFieldOrderLittleEndian) {
    TempDir dir;
    LoadSettings(dir.Path());
    BioSettings.backRed = 0x01020304;
    BioSettings.birthYear = -2;
    ASSERT_EQ(1, SaveSettings(dir.Path()));
    std::vector<unsigned char> bytes = ReadFileBytes(dir.File("vy_bio.dat"));
    ASSERT_EQ(60u, bytes.size());
    // -2 is 0xFFFFFFFE, so its low byte FE comes first.
    EXPECT_EQ(0xFE, bytes[0]);
    EXPECT_EQ(0xFF, bytes[3]);
    // backRed is the thirteenth int, 12 * 4 = 48, and is stored as 04 03 02 01.
    EXPECT_EQ(0x04, bytes[48]);
    EXPECT_EQ(0x01, bytes[51]);
    /* Only the settings file is left in the directory. */
    EXPECT_FALSE(FileExists(dir.File("vy_bio.dat.new")));
}

TEST(SettingsPath, DirectoryWithoutSeparatorGluesTheName) {
    TempDir dir;
    std::string sub = dir.path + "sub";
    // The directory really exists, so a file missing from it shows that no separator was added,
    // not that the path was unusable.
    CreateDirectoryA(sub.c_str(), nullptr);
    LoadSettings(dir.Path());
    BioSettings.birthDay = 21;
    ASSERT_EQ(1, SaveSettings(sub.c_str()));
    EXPECT_TRUE(FileExists(dir.File("subvy_bio.dat")));
    EXPECT_FALSE(FileExists(sub + "\\vy_bio.dat"));
    // Cleared so that the 21 below can come only from the glued file.
    BioSettings.birthDay = 0;
    LoadSettings(sub.c_str());
    EXPECT_EQ(21, BioSettings.birthDay);
}

TEST(SettingsPath, LongestDirectoryWorksOneMoreIsRefused) {
    TempDir dir;
    // 245 plus the 10 characters of vy_bio.dat makes 255, or 256 with the terminating null; one
    // more character is refused.
    std::string fits = DirectoryOfLength(dir, 245);
    ASSERT_EQ(245u, fits.size());
    LoadSettings(fits.c_str());
    BioSettings.viewYear = 2345;
    EXPECT_EQ(1, SaveSettings(fits.c_str()));
    BioSettings.viewYear = 0;
    LoadSettings(fits.c_str());
    EXPECT_EQ(2345, BioSettings.viewYear);

    TempDir other;
    std::string tooLong = DirectoryOfLength(other, 246);
    ASSERT_EQ(246u, tooLong.size());
    // Proves the directory is there, so its absence cannot explain the refusal.
    ASSERT_TRUE(FileExists(tooLong));
    /* A file that would be found if the path were built anyway. */
    std::vector<unsigned char> stored = IntBytes({1111, 1, 1, 1111, 1});
    WriteFileBytes(tooLong + "vy_bio.dat", stored);
    LoadSettings(tooLong.c_str());
    EXPECT_EQ(Join(DEFAULTS), Join(RecordValues())) << "a refused directory loads the defaults";
    EXPECT_EQ(0, SaveSettings(tooLong.c_str()));
    EXPECT_TRUE(SameBytes(stored, ReadFileBytes(tooLong + "vy_bio.dat")));
}

TEST(SettingsPath, NullDirectory) {
    memset(&BioSettings, 0, sizeof(BioSettings));
    EXPECT_EQ(1, LoadSettings(nullptr));
    EXPECT_EQ(Join(DEFAULTS), Join(RecordValues()));
    EXPECT_EQ(0, SaveSettings(nullptr));
}

TEST(SaveSettings, FailuresReturnZeroAndKeepTheOldFile) {
    TempDir dir;
    LoadSettings(dir.Path());

    /* The directory does not exist. */
    std::string missing = dir.path + "missing\\";
    EXPECT_EQ(0, SaveSettings(missing.c_str()));
    EXPECT_FALSE(FileExists(missing));

    /* A directory stands where the file would be. */
    std::string blocked = dir.path + "blocked\\";
    CreateDirectoryA(blocked.c_str(), nullptr);
    CreateDirectoryA((blocked + "vy_bio.dat").c_str(), nullptr);
    EXPECT_EQ(0, SaveSettings(blocked.c_str()));
    EXPECT_FALSE(FileExists(blocked + "vy_bio.dat.new")) << "no temporary file left behind";

    /* An existing file whose replacement cannot be written stays as it was. */
    std::string kept = dir.path + "kept\\";
    CreateDirectoryA(kept.c_str(), nullptr);
    std::vector<unsigned char> old = IntBytes({1950, 3, 4, 1960, 5});
    WriteFileBytes(kept + "vy_bio.dat", old);
    // A directory takes the temporary file's name, so the new contents cannot be written and the
    // old file must survive.
    CreateDirectoryA((kept + "vy_bio.dat.new").c_str(), nullptr);
    BioSettings.birthYear = 2020;
    EXPECT_EQ(0, SaveSettings(kept.c_str()));
    EXPECT_TRUE(SameBytes(old, ReadFileBytes(kept + "vy_bio.dat")));
    EXPECT_EQ(2020, BioSettings.birthYear) << "the record in memory keeps its values";
    LoadSettings(kept.c_str());
    EXPECT_EQ(1950, BioSettings.birthYear);
}

/* An existing settings file that must not be replaced stays byte for byte and
   attribute for attribute as it was; one that may be replaced keeps its
   attributes. Wine run as root opens read-only files for writing all the same
   but still reports the attribute, so there the read-only rows hold only
   because the save looks at the attribute itself; the settings_as_user test
   runs them again as an ordinary user, for whom Wine enforces it. */
TEST(SaveSettings, ExistingFileAttributesDecideAndSurvive) {
    // saved is both the expected return value and the switch for which contents the file must hold
    // afterwards.
    const struct {
        const char* name;
        DWORD attributes;
        bool heldOpenWithoutWriters;
        int saved;
    } cases[] = {
        {"read-only", FILE_ATTRIBUTE_READONLY, false, 0},
        {"read-only and hidden", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false, 0},
        {"held open by a reader that keeps writers out", FILE_ATTRIBUTE_NORMAL, true, 0},
        {"hidden", FILE_ATTRIBUTE_HIDDEN, false, 1},
        {"plain", FILE_ATTRIBUTE_NORMAL, false, 1},
    };
    const std::vector<int> oldValues = {1950, 3, 4, 1960, 5, 12, 1970, 7, 6, 1996, 11, 16, 1, 2, 3};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string file = dir.File("vy_bio.dat");
        WriteFileBytes(file, IntBytes(oldValues));
        ASSERT_TRUE(SetFileAttributesA(file.c_str(), c.attributes));
        // Read back rather than taken from the table, since the flags in force may differ from
        // those asked for; the later check compares with this.
        DWORD before = GetFileAttributesA(file.c_str());
        // FILE_ATTRIBUTE_NORMAL means that no other flag is set, so it is masked out; for the
        // plain row wanted is 0 and the row is kept.
        DWORD wanted = c.attributes & ~FILE_ATTRIBUTE_NORMAL;
        if ((before & wanted) != wanted) {
            /* An ordinary user's Wine stores the hidden flag in an extended
               attribute, which a read-only file no longer takes. */
            printf("note: %s: attributes %lx could not be set (got %lx), row left out\n", c.name,
                   (unsigned long)wanted, (unsigned long)before);
            continue;
        }
        HANDLE reader = INVALID_HANDLE_VALUE;
        if (c.heldOpenWithoutWriters) {
            // Sharing only reads makes other opens for writing or deleting fail while this handle
            // is open, though no attribute forbids them.
            reader = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, reader);
        }

        LoadSettings(dir.Path());
        BioSettings.birthYear = 2020;
        EXPECT_EQ(c.saved, SaveSettings(dir.Path()));
        if (reader != INVALID_HANDLE_VALUE) {
            CloseHandle(reader);
        }

        std::vector<int> stored = oldValues;
        if (c.saved) {
            stored[0] = 2020;
        }
        EXPECT_EQ(Join(stored), Join(Ints(ReadFileBytes(file))));
        EXPECT_EQ(before, GetFileAttributesA(file.c_str()));
        EXPECT_FALSE(FileExists(file + ".new"));
        EXPECT_EQ(2020, BioSettings.birthYear) << "the record in memory keeps its values";
        LoadSettings(dir.Path());
        EXPECT_EQ(stored[0], BioSettings.birthYear);
    }
}
