/* The settings file while something else has it: another program holding it
   open, a save that fails half-way, a save killed half-way, a full disk. */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "settings/settings.h"
#include "assertions.h"
#include "import_slots.h"
#include "shared_settings.h"
#include "test_support.h"

// Takes the record as it lies in memory, to compare it with the file byte for byte.
static std::vector<unsigned char> RecordBytes(const BioSettingsRecord& record) {
    return std::vector<unsigned char>((const unsigned char*)&record,
                                      (const unsigned char*)(&record + 1));
}

// What LoadSettings must leave in BioSettings when it could not read a record.
static const BioSettingsRecord DEFAULT_RECORD = {1970, 7,    6,  2000, 6,   12,  1970, 7,
                                                 6,    1996, 11, 16,   245, 245, 255};

/* A handle on the settings file that a second thread closes after holdMs,
   or when the object ends if that comes first. */
struct HeldHandle {
    // Closed by the closer thread and nowhere else, so each handle is closed once whichever way
    // the wait ends.
    HANDLE file;
    // A manual-reset event, so it stays set even if the destructor sets it before the thread
    // starts to wait.
    HANDLE closeNow;
    std::thread closer;
    HeldHandle(const std::string& path, DWORD access, DWORD share, DWORD holdMs)
        : file(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)),
          closeNow(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        // Started in the body, once file and closeNow both exist. It uses them through this, so
        // the object must stay where it is until the join.
        closer = std::thread([this, holdMs] {
            WaitForSingleObject(closeNow, holdMs);
            CloseHandle(file);
        });
    }
    ~HeldHandle() {
        // The order matters: the thread must be woken, then joined, and only then may the event it
        // waits on be closed.
        SetEvent(closeNow);
        closer.join();
        CloseHandle(closeNow);
    }
};

/* A directory holding the starting file, about to save another record over it. */
struct OldFile {
    TempDir dir;
    // Declared after dir because its initial value comes from dir.
    std::string file = dir.File("vy_bio.dat");
    OldFile() {
        WriteFileBytes(file, RecordBytes(SHARED_START));
        BioSettings = KILLED_SAVE_RECORD;
        // An unread mark left by an earlier test would make the save refuse to replace the file.
        SettingsUnreadError = 0;
    }
    /* The save's result, and what GetLastError() said after it. */
    int Save(DWORD* error) const {
        // The error is read straight after the save, before another call can change it.
        int saved = SaveSettings(dir.Path());
        *error = GetLastError();
        return saved;
    }
    /* The new record after a save, otherwise the old one, and no other file. */
    void ExpectOnlyTheFile(bool saved) const {
        EXPECT_TRUE(
            SameBytes(RecordBytes(saved ? KILLED_SAVE_RECORD : SHARED_START), ReadFileBytes(file)));
        // The exact list also shows that no temporary vy_bio.dat.new stayed behind.
        EXPECT_EQ(DirectoryEntries(dir.path), std::vector<std::string>{"vy_bio.dat"});
    }
};

/* Held shorter than the module waits, and held throughout the call. */
enum { BRIEF_HOLD_MS = 300, WHOLE_CALL = 60000 };

TEST(SettingsSharing, ASaveWaitsForAProgramThatHasTheFileOpen) {
    const struct {
        const char* name;
        // No case shares deletion, so Windows refuses to rename another file over this one while
        // the handle is open, even where reading and writing are shared.
        DWORD access, share, holdMs;
        int saved;
    } cases[] = {
        {"a load's handle, let go soon", GENERIC_READ, FILE_SHARE_READ, BRIEF_HOLD_MS, 1},
        {"a writer's handle, let go soon", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
         BRIEF_HOLD_MS, 1},
        {"a load's handle, kept", GENERIC_READ, FILE_SHARE_READ, WHOLE_CALL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OldFile old;
        int saved;
        DWORD error;
        {
            // Ends before the checks below, so its handle cannot hinder reading the file back. For
            // WHOLE_CALL this also cuts the minute's wait short.
            HeldHandle held(old.file, c.access, c.share, c.holdMs);
            ASSERT_NE(held.file, INVALID_HANDLE_VALUE);
            saved = old.Save(&error);
        }
        EXPECT_EQ(saved, c.saved);
        if (c.saved) {
            EXPECT_EQ(error, (DWORD)ERROR_SUCCESS);
        } else {
            EXPECT_NE(error, (DWORD)ERROR_SUCCESS) << "a failed save says why";
        }
        old.ExpectOnlyTheFile(c.saved);
    }
}

TEST(SettingsSharing, ALoadWaitsForAWriterAndMarksARecordItCouldNotRead) {
    const struct {
        const char* name;
        DWORD holdMs;
        bool read;
    } cases[] = {
        {"let go soon", BRIEF_HOLD_MS, true},
        {"kept", WHOLE_CALL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string file = dir.File("vy_bio.dat");
        WriteFileBytes(file, RecordBytes(SHARED_START));
        // Zeros are neither the stored nor the default record, so the comparison shows that the
        // load filled it.
        memset(&BioSettings, 0, sizeof(BioSettings));
        {
            // An open writer makes a reader fail with a sharing violation if that reader does not
            // share writing itself.
            HeldHandle held(file, GENERIC_WRITE, FILE_SHARE_READ, c.holdMs);
            ASSERT_NE(held.file, INVALID_HANDLE_VALUE);
            // The result is 1 in both cases; only SettingsUnreadError tells a record that was read
            // from defaults standing in for it.
            EXPECT_EQ(LoadSettings(dir.Path()), 1);
            EXPECT_EQ(RecordText(BioSettings), RecordText(c.read ? SHARED_START : DEFAULT_RECORD));
            if (c.read) {
                EXPECT_EQ(SettingsUnreadError, 0u);
                // Leaves the inner block as well, so held is still closed. The rest concerns a
                // marked record only.
                continue;
            }
            EXPECT_EQ(SettingsUnreadError, (DWORD)ERROR_SHARING_VIOLATION);
        }
        /* The file is free now, but the record in memory is not the file's:
           no save puts it over the file. */
        BioSettings.birthYear = 2020;
        EXPECT_EQ(SaveSettings(dir.Path()), 0);
        // The refused save reports the error remembered from the load, though nothing holds the
        // file any more.
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
        EXPECT_TRUE(SameBytes(RecordBytes(SHARED_START), ReadFileBytes(file)));
        EXPECT_EQ(DirectoryEntries(dir.path), std::vector<std::string>{"vy_bio.dat"});

        /* Where no file exists the marked record may be written. */
        TempDir empty;
        // There is no record here to lose, and the successful save clears the mark.
        EXPECT_EQ(SaveSettings(empty.Path()), 1);
        EXPECT_EQ(SettingsUnreadError, 0u);

        /* A load that reads the file clears the mark. */
        LoadSettings(dir.Path());
        // Set by hand because the save into the empty directory has already cleared it.
        SettingsUnreadError = ERROR_SHARING_VIOLATION;
        LoadSettings(dir.Path());
        EXPECT_EQ(SettingsUnreadError, 0u);
        BioSettings.birthYear = 2021;
        EXPECT_EQ(SaveSettings(dir.Path()), 1);
        // Stored low byte first: 2021 is 0x7E5, so the file starts with 0xE5.
        EXPECT_EQ(ReadFileBytes(file)[0], 2021 & 0xFF);
    }
}

// In these cases there is no record that a later save could destroy, so the defaults need no mark.
TEST(SettingsSharing, OnlyAMissingFileOrADirectoryGivesTheDefaultsUnmarked) {
    const struct {
        const char* name;
        const char* subdirectory; /* made inside the directory */
    } cases[] = {
        {"no file", nullptr},
        {"a directory in its place", "vy_bio.dat"},
        {"no directory", "gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string directory = dir.path;
        if (c.subdirectory != nullptr && strcmp(c.subdirectory, "vy_bio.dat") == 0) {
            CreateDirectoryA(dir.File("vy_bio.dat").c_str(), nullptr);
        } else if (c.subdirectory != nullptr) {
            // The name is only added to the path and the directory is not created, so the load
            // meets a path that does not exist.
            directory += std::string(c.subdirectory) + "\\";
        }
        // Starts from a set mark and a zeroed record, so a load that changed nothing would fail
        // both checks.
        SettingsUnreadError = ERROR_SHARING_VIOLATION;
        memset(&BioSettings, 0, sizeof(BioSettings));
        LoadSettings(directory.c_str());
        EXPECT_EQ(RecordText(BioSettings), RecordText(DEFAULT_RECORD));
        EXPECT_EQ(SettingsUnreadError, 0u);
    }
}

/* The old file's bytes and nothing else in the directory after a save that
   failed once its temporary file existed. */
struct FailedSaveCase {
    const char* name;
    FailingFunction function;
    // How many calls fail before they work again; 1 << 30 is more than a save will make.
    int failures;
    DWORD error;
    int saved;
};

TEST(SettingsSharing, ASaveThatFailsAfterMakingItsTemporaryFileLeavesOnlyTheOldFile) {
    // The last two cases differ only in the count. After three refusals the fourth rename goes
    // through and the save succeeds, so access denied has to be retried; a refusal that lasts must
    // still end in failure.
    const FailedSaveCase cases[] = {
        {"the write fails", FAIL_WRITE_FILE, 1 << 30, ERROR_DISK_FULL, 0},
        {"the flush fails", FAIL_FLUSH_FILE_BUFFERS, 1 << 30, ERROR_DISK_FULL, 0},
        {"the rename fails", FAIL_MOVE_FILE_EX, 1 << 30, ERROR_WRITE_PROTECT, 0},
        {"the rename is refused throughout", FAIL_MOVE_FILE_EX, 1 << 30, ERROR_ACCESS_DENIED, 0},
        {"the rename is refused three times", FAIL_MOVE_FILE_EX, 3, ERROR_ACCESS_DENIED, 1},
    };
    for (const FailedSaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        OldFile old;
        int saved;
        DWORD error;
        int failed;
        {
            CallsFail fail(GetModuleHandleA(nullptr), c.function, 0, c.failures, c.error);
            saved = old.Save(&error);
            // Read while fail still exists. Without this count, a save that did not use the
            // function at all could pass unnoticed.
            failed = fail.Failed();
        }
        EXPECT_GT(failed, 0) << "the failing call was never made";
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(error, c.saved ? (DWORD)ERROR_SUCCESS : c.error);
        old.ExpectOnlyTheFile(c.saved);
        EXPECT_EQ(RecordText(BioSettings), RecordText(KILLED_SAVE_RECORD))
            << "the record in memory keeps its values";
    }
}

static void* originalWriteFile;

static BOOL WINAPI WriteHalf(HANDLE file, LPCVOID data, DWORD size, DWORD* written,
                             OVERLAPPED* overlapped) {
    // The real call succeeds and returns TRUE, so only the count in written shows that half the
    // bytes are missing.
    return ((BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, DWORD*, OVERLAPPED*))originalWriteFile)(
        file, data, size / 2, written, overlapped);
}

TEST(SettingsSharing, AShortWriteFailsTheSave) {
    OldFile old;
    int saved;
    DWORD error;
    {
        ImportSlot slot(GetModuleHandleA(nullptr), "kernel32.dll", "WriteFile", (void*)WriteHalf);
        ASSERT_TRUE(slot.Patched());
        // Set before the save, since WriteHalf calls the real function through it.
        originalWriteFile = slot.original;
        saved = old.Save(&error);
    }
    EXPECT_EQ(saved, 0);
    // The write itself reported no failure, so the save has to notice the short count and supply
    // this error.
    EXPECT_EQ(error, (DWORD)ERROR_HANDLE_DISK_FULL);
    old.ExpectOnlyTheFile(false);
}

TEST(SettingsSharing, ATemporaryFileLeftBehindIsReplacedByTheNextSave) {
    TempDir dir;
    std::string file = dir.File("vy_bio.dat");
    WriteFileBytes(file, RecordBytes(SHARED_START));
    // The load must ignore this file, and the save must overwrite it. Creating it with CREATE_NEW
    // would fail here.
    WriteFileBytes(file + ".new", std::vector<unsigned char>(100, 0xEE));
    LoadSettings(dir.Path());
    EXPECT_EQ(RecordText(BioSettings), RecordText(SHARED_START));
    BioSettings = KILLED_SAVE_RECORD;
    EXPECT_EQ(SaveSettings(dir.Path()), 1);
    EXPECT_TRUE(SameBytes(RecordBytes(KILLED_SAVE_RECORD), ReadFileBytes(file)));
    EXPECT_EQ(DirectoryEntries(dir.path), std::vector<std::string>{"vy_bio.dat"});
}

/* A program killed in the middle of its save, at each step after the
   temporary file was made. The next program finds the old file whole (or none)
   and the temporary file, which its first save replaces. */
TEST(SettingsSharing, ASaveKilledWhileItsTemporaryFileExists) {
    // The temporary file is still empty when the write is about to start, and holds the whole
    // record from the flush on.
    const struct {
        const char* function;
        size_t temporaryBytes;
    } steps[] = {
        {"WriteFile", 0},
        {"FlushFileBuffers", sizeof(BioSettingsRecord)},
        {"MoveFileExA", sizeof(BioSettingsRecord)},
    };
    for (const auto& step : steps) {
        for (bool hadFile : {true, false}) {
            SCOPED_TRACE(std::string("killed in ") + step.function +
                         (hadFile ? ", file present" : ", no file"));
            TempDir dir;
            std::string file = dir.File("vy_bio.dat");
            if (hadFile) {
                WriteFileBytes(file, RecordBytes(SHARED_START));
            }
            std::string readyName;
            HANDLE ready = NewNamedEvent(&readyName);
            HANDLE peer = StartSettingsPeer("hang " + Argument(dir.path) + " " + step.function +
                                            " " + readyName);
            ASSERT_NE(peer, nullptr);
            // Waiting for the peer too means that one which exits early ends the wait at once
            // instead of after 60 seconds. If both are signalled, the lower index wins, so ready
            // counts.
            HANDLE both[] = {ready, peer};
            DWORD woke = WaitForMultipleObjects(2, both, FALSE, 60000);
            TerminateProcess(peer, 9);
            // TerminateProcess does not wait for the end, and the peer's files are closed only
            // when it is gone, so this comes before they are read.
            WaitForPeer(peer, 30000);
            CloseHandle(ready);
            // Asserted after the clean-up, so a failure leaves no hanging peer behind.
            ASSERT_EQ(woke, WAIT_OBJECT_0) << "the peer did not reach " << step.function;

            bool exists = false;
            std::vector<unsigned char> temporary = ReadFileBytes(file + ".new", &exists);
            EXPECT_TRUE(exists) << "the temporary file was not there when the save was killed";
            EXPECT_EQ(temporary.size(), step.temporaryBytes);
            std::vector<unsigned char> stored = ReadFileBytes(file, &exists);
            EXPECT_EQ(exists, hadFile);
            if (hadFile) {
                EXPECT_TRUE(SameBytes(RecordBytes(SHARED_START), stored));
            }

            LoadSettings(dir.Path());
            EXPECT_EQ(RecordText(BioSettings), RecordText(hadFile ? SHARED_START : DEFAULT_RECORD));
            EXPECT_EQ(SettingsUnreadError, 0u);
            // Any change will do; the point is that a save works although the temporary file is
            // still there.
            BioSettings.birthYear = 2030;
            EXPECT_EQ(SaveSettings(dir.Path()), 1);
            EXPECT_EQ(ReadFileBytes(file).size(), sizeof(BioSettingsRecord));
            EXPECT_EQ(DirectoryEntries(dir.path), std::vector<std::string>{"vy_bio.dat"});
        }
    }
}

/* BIO_FULL_DISK_DIR names an empty directory on a small file system of its
   own (tests/unit/full-disk-test.sh mounts one), which this test fills. */
TEST(SettingsSharing, OnAFullDiskASaveFailsAndLeavesOnlyTheOldFile) {
    const char* directory = getenv("BIO_FULL_DISK_DIR");
    if (directory == nullptr) {
        GTEST_SKIP() << "BIO_FULL_DISK_DIR is not set";
    }
    // The names are appended directly, so BIO_FULL_DISK_DIR must end with a separator.
    std::string file = std::string(directory) + "vy_bio.dat";
    std::string filler = std::string(directory) + "filler";
    // Written before the disk is filled, so there is an old record to keep.
    WriteFileBytes(file, RecordBytes(SHARED_START));
    HANDLE fill = CreateFileA(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(fill, INVALID_HANDLE_VALUE);
    static const char block[4096] = {};
    DWORD written = sizeof(block);
    /* Bounded: the file system is far smaller than this. */
    for (int i = 0; i < 1 << 16 && written == sizeof(block); i++) {
        // A full disk may show as a failed call or as a short count, and either ends the filling.
        // The limit is 65536 blocks of 4096 bytes, or 256 MiB.
        if (!WriteFile(fill, block, sizeof(block), &written, nullptr)) {
            break;
        }
    }
    CloseHandle(fill);

    BioSettings = KILLED_SAVE_RECORD;
    SettingsUnreadError = 0;
    EXPECT_EQ(SaveSettings(directory), 0);
    DWORD error = GetLastError();
    // Which one comes depends on how the disk runs out: a failing write passes on its own error, a
    // short one gives ERROR_HANDLE_DISK_FULL as in AShortWriteFailsTheSave.
    EXPECT_TRUE(error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) << "error " << error;
    EXPECT_TRUE(SameBytes(RecordBytes(SHARED_START), ReadFileBytes(file)));
    std::vector<std::string> left = {"filler", "vy_bio.dat"};
    EXPECT_EQ(DirectoryEntries(directory), left);

    DeleteFileA(filler.c_str());
    // The same save now works with nothing reloaded, so the failed one has neither changed the
    // record nor marked it unread.
    EXPECT_EQ(SaveSettings(directory), 1);
    EXPECT_TRUE(SameBytes(RecordBytes(KILLED_SAVE_RECORD), ReadFileBytes(file)));
    // Leaves the directory empty again, as the next run expects it.
    DeleteFileA(file.c_str());
}
