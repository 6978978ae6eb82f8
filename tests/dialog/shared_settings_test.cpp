/* Programs that share one settings directory: hosts confirming the settings
   dialog side by side, a host rendering and loading beside them, and programs
   that keep the file open while a host loads or saves. */
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialog_driver.h"
#include "shared_settings.h"
#include "test_support.h"

/* Enough confirmed saves of each writer for the two to meet in every phase of
   a load and a save many times over. */
enum { SAVES_PER_WRITER = 300 };
enum { PEER_MS = 300000 };

static BioSettingsRecord RecordFromFile(const std::string& path) {
    BioSettingsRecord record = {};
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    memcpy(&record, bytes.data(), bytes.size() < sizeof(record) ? bytes.size() : sizeof(record));
    return record;
}

static std::vector<std::string> Lines(const std::string& path) {
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    std::vector<std::string> lines;
    std::string line;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += (char)c;
        }
    }
    return lines;
}

/* The fields after the dialog's five: the compatibility dates and the colour,
   which no writer types. */
static std::string UntypedFields(const BioSettingsRecord& record) {
    BioSettingsRecord copy = record;
    copy.birthYear = copy.birthMonth = copy.birthDay = copy.viewYear = copy.viewMonth = 0;
    copy.bandHeight = 0;
    return RecordText(copy);
}

/* What one writer's log says, checked against the rule that every record
   shown was written by a save, and that after a save that said it landed the
   writer sees that record or the other writer's, never an older one of its own. */
struct WriterLog {
    int dialogs = 0, landed = 0, lastLanded = 0;
    std::vector<std::string> failures; /* saves that said why they failed */
    std::vector<std::string> faults;   /* what breaks the rule, first ones */
};

static WriterLog ReadWriterLog(int writer, const std::string& path) {
    WriterLog log;
    int expectOwnAtLeast = 0;
    for (const std::string& line : Lines(path)) {
        DialogFields shown;
        int index = 0;
        unsigned long error = 0;
        if (line.compare(0, 6, "shown ") == 0 && ParseFields(line.c_str() + 6, &shown)) {
            int owner = FieldsOwner(shown, &index);
            if (owner < 0 || (owner == writer && index < expectOwnAtLeast)) {
                log.faults.push_back("dialog " + std::to_string(log.dialogs + 1) + " showed " +
                                     line.substr(6) + " after its own save " +
                                     std::to_string(expectOwnAtLeast));
            }
            log.dialogs++;
        } else if (sscanf(line.c_str(), "saved %d %lu", &index, &error) == 2) {
            if (error == 0) {
                log.landed++;
                log.lastLanded = index;
                expectOwnAtLeast = index;
            } else {
                log.failures.push_back("save " + std::to_string(index) + ": error " +
                                       std::to_string(error));
            }
        } else {
            log.faults.push_back("unexpected line: " + line);
        }
    }
    return log;
}

TEST(SharedSettings, TwoHostsConfirmingAndOneRenderingLoseNothing) {
    TempDir directory, logs;
    std::string file = directory.File("vy_bio.dat");
    WriteFileBytes(file, std::vector<unsigned char>((const unsigned char*)&SHARED_START,
                                                    (const unsigned char*)(&SHARED_START + 1)));
    std::string stopName;
    HANDLE stop = NewNamedEvent(&stopName);
    ASSERT_NE(stop, nullptr);
    std::string dir = Argument(directory.path);
    HANDLE writers[2];
    for (int w = 0; w < 2; w++) {
        writers[w] = StartSettingsPeer("confirm " + dir + " " + std::to_string(w + 1) + " " +
                                       std::to_string(SAVES_PER_WRITER) + " " +
                                       Argument(logs.File(w ? "writer2.log" : "writer1.log")));
    }
    HANDLE observer = StartSettingsPeer("observe " + dir + " " + stopName + " " +
                                        Argument(logs.File("observer.log")));
    DWORD writerStatus[2];
    for (int w = 0; w < 2; w++) {
        writerStatus[w] = WaitForPeer(writers[w], PEER_MS);
    }
    SetEvent(stop);
    DWORD observerStatus = WaitForPeer(observer, 60000);
    CloseHandle(stop);
    ASSERT_EQ(writerStatus[0], 0u);
    ASSERT_EQ(writerStatus[1], 0u);
    ASSERT_EQ(observerStatus, 0u);

    WriterLog log[2];
    for (int w = 0; w < 2; w++) {
        SCOPED_TRACE("writer " + std::to_string(w + 1));
        log[w] = ReadWriterLog(w + 1, logs.File(w ? "writer2.log" : "writer1.log"));
        EXPECT_EQ(log[w].dialogs, SAVES_PER_WRITER);
        EXPECT_EQ(log[w].landed + (int)log[w].failures.size(), log[w].dialogs);
        EXPECT_TRUE(log[w].faults.empty())
            << log[w].faults.size() << " faults, first: " << log[w].faults[0];
        /* Nothing keeps the file for long here: every save is expected to land. */
        EXPECT_TRUE(log[w].failures.empty())
            << log[w].failures.size() << " saves failed, first: " << log[w].failures[0];
        printf("writer %d: %d dialogs, %d saves landed\n", w + 1, log[w].dialogs, log[w].landed);
    }

    int loads = 0, renders = 0;
    std::vector<std::string> faults;
    std::string untouched = UntypedFields(SHARED_START);
    for (const std::string& line : Lines(logs.File("observer.log"))) {
        BioSettingsRecord record;
        unsigned colour = 0;
        int index = 0;
        if (line.compare(0, 7, "loaded ") == 0 && ParseRecord(line.c_str() + 7, &record)) {
            loads++;
            if (FieldsOwner(FieldsOf(record), &index) < 0 || UntypedFields(record) != untouched) {
                faults.push_back(line);
            }
        } else if (sscanf(line.c_str(), "rendered %x", &colour) == 1) {
            renders++;
            if (colour != SHARED_BACKGROUND) {
                faults.push_back(line);
            }
        } else {
            faults.push_back("unexpected line: " + line);
        }
    }
    printf("observer: %d loads, %d renders\n", loads, renders);
    EXPECT_GT(loads, 0);
    EXPECT_GT(renders, 0);
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << loads + renders
                                << " observations wrong, first: " << faults[0];

    /* The file ends as the last landed save of one of the two. */
    BioSettingsRecord last = RecordFromFile(file);
    int index = 0;
    int owner = FieldsOwner(FieldsOf(last), &index);
    ASSERT_TRUE(owner == 1 || owner == 2) << RecordText(last);
    EXPECT_EQ(index, log[owner - 1].lastLanded) << RecordText(last);
    EXPECT_EQ(UntypedFields(last), untouched);
    EXPECT_EQ(DirectoryEntries(directory.path), std::vector<std::string>{"vy_bio.dat"});
}

/* A program keeps the settings file open (as a load does, or with write access)
   until the test lets it go. */
struct HeldFile {
    HANDLE held = nullptr, release = nullptr, peer = nullptr;
    HeldFile(const TempDir& directory, const char* access) {
        std::string heldName, releaseName;
        held = NewNamedEvent(&heldName);
        release = NewNamedEvent(&releaseName);
        peer = StartSettingsPeer(std::string("hold ") + Argument(directory.path) + " " + access +
                                 " " + heldName + " " + releaseName);
    }
    /* Whether the peer has the file open. */
    bool Holding() const {
        HANDLE both[] = {held, peer};
        return peer != nullptr && WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
    }
    /* Lets the file go; true when the peer ended well. */
    bool Release() {
        SetEvent(release);
        DWORD status = WaitForPeer(peer, 30000);
        peer = nullptr;
        return status == 0;
    }
    ~HeldFile() {
        if (peer != nullptr) {
            Release();
        }
        CloseHandle(held);
        CloseHandle(release);
    }
};

/* The dialog through the DLL: what it showed, what it left in GetLastError(). */
struct Confirmation {
    DialogFields shown = {};
    DWORD error = 0xFFFFFFFF;
    bool ran = false;
};

struct SharedSettingsDialog : testing::Test {
    Plugin plugin;
    OwnerWindow owner;
    TempDir directory;
    FilterOptionFn filterOption = nullptr;
    void SetUp() override {
        filterOption = (FilterOptionFn)plugin.Export(FILTER_OPTION_ORDINAL);
        ASSERT_NE(filterOption, nullptr) << "no FilterOption in vy_bio.dll";
        ASSERT_NE(owner.hwnd, nullptr) << "no host window (is there a display?)";
        WriteFileBytes(directory.File("vy_bio.dat"),
                       std::vector<unsigned char>((const unsigned char*)&SHARED_START,
                                                  (const unsigned char*)(&SHARED_START + 1)));
    }
    /* Types writer 1's first record, runs beforeOk on the dialog, presses OK
       and runs afterOk once the dialog has ended, on the script's thread. */
    Confirmation Confirm(const std::function<void(HWND)>& beforeOk,
                         const std::function<void()>& afterOk) {
        Confirmation c;
        DialogFields typed = WriterFields(1, 1);
        DriveOutcome outcome;
        DriveDialog(
            [&] {
                INT_PTR result = filterOption(owner.hwnd, directory.Path());
                c.error = GetLastError();
                return result;
            },
            [&](HWND dialog) {
                for (size_t f = 0; f < std::size(DIALOG_FIELD_IDS); f++) {
                    c.shown.values[f] = _wtoi(ItemText(dialog, DIALOG_FIELD_IDS[f]).c_str());
                    SetItemText(dialog, DIALOG_FIELD_IDS[f],
                                std::to_wstring(typed.values[f]).c_str());
                }
                beforeOk(dialog);
                ClickButton(dialog, IDOK);
                afterOk();
            },
            &outcome);
        c.ran = outcome.found && !outcome.leftOpen;
        return c;
    }
    BioSettingsRecord Stored() const {
        return RecordFromFile(directory.File("vy_bio.dat"));
    }
};

static BioSettingsRecord WithWriterFields(BioSettingsRecord record, int writer, int index) {
    DialogFields f = WriterFields(writer, index);
    record.birthYear = f.values[0];
    record.birthMonth = f.values[1];
    record.birthDay = f.values[2];
    record.viewYear = f.values[3];
    record.viewMonth = f.values[4];
    return record;
}

TEST_F(SharedSettingsDialog, ASaveWaitsWhileAnotherProgramHasTheFileOpen) {
    HeldFile reader(directory, "read");
    ASSERT_TRUE(reader.Holding());
    std::string whileHeld;
    bool released = false;
    Confirmation c = Confirm([](HWND) {},
                             [&] {
                                 /* The save is under way on the dialog's thread; a second later the
                                    file is still the old one, until the reader lets it go. */
                                 Sleep(1000);
                                 whileHeld = RecordText(Stored());
                                 released = reader.Release();
                             });
    ASSERT_TRUE(c.ran);
    EXPECT_TRUE(released);
    EXPECT_EQ(FieldsText(c.shown), FieldsText(FieldsOf(SHARED_START)));
    EXPECT_EQ(whileHeld, RecordText(SHARED_START));
    EXPECT_EQ(c.error, (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(RecordText(Stored()), RecordText(WithWriterFields(SHARED_START, 1, 1)));
    EXPECT_EQ(DirectoryEntries(directory.path), std::vector<std::string>{"vy_bio.dat"});
}

TEST_F(SharedSettingsDialog, ALoadWaitsWhileAnotherProgramWritesTheFile) {
    HeldFile writer(directory, "write");
    ASSERT_TRUE(writer.Holding());
    /* The dialog's load starts while the file is held and lasts until this lets it go. */
    bool released = false;
    std::thread letGo([&] {
        Sleep(1000);
        released = writer.Release();
    });
    Confirmation c = Confirm([](HWND) {}, [] {});
    letGo.join();
    ASSERT_TRUE(c.ran);
    EXPECT_TRUE(released);
    EXPECT_EQ(FieldsText(c.shown), FieldsText(FieldsOf(SHARED_START)))
        << "the dialog did not show the file's record";
    EXPECT_EQ(c.error, (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(RecordText(Stored()), RecordText(WithWriterFields(SHARED_START, 1, 1)));
}

/* The compatibility dialog loads the file again inside the settings dialog.
   When one of the two loads could not read it, the record that reaches the
   settings dialog's save must not carry defaults over the file. */
TEST_F(SharedSettingsDialog, ARecordThatCouldNotBeReadIsNotSavedThroughEitherDialog) {
    const struct {
        const char* name;
        bool heldForTheSettingsLoad, heldForTheCompatibilityLoad;
        bool keepDates; /* its close button; otherwise Escape */
        bool lands;
    } cases[] = {
        {"settings load held, compatibility cancelled", true, false, false, false},
        {"compatibility load held, its dates kept", false, true, true, false},
        {"compatibility load held, cancelled", false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(directory.File("vy_bio.dat"),
                       std::vector<unsigned char>((const unsigned char*)&SHARED_START,
                                                  (const unsigned char*)(&SHARED_START + 1)));
        std::unique_ptr<HeldFile> holder;
        if (c.heldForTheSettingsLoad) {
            holder.reset(new HeldFile(directory, "write"));
            ASSERT_TRUE(holder->Holding());
        }
        bool compatibilityRan = false;
        std::string afterCompatibility;
        Confirmation confirmed = Confirm(
            [&](HWND settings) {
                holder.reset();
                if (c.heldForTheCompatibilityLoad) {
                    holder.reset(new HeldFile(directory, "write"));
                    holder->Holding();
                }
                HWND pear = OpenNestedDialog(settings, IDC_COMPATIBILITY);
                holder.reset();
                if (pear != nullptr) {
                    if (c.keepDates) {
                        ClickButton(pear, IDOK);
                    } else {
                        PressKey(pear, IDC_MALE_YEAR, VK_ESCAPE);
                    }
                    compatibilityRan = WaitUntilClosed(pear);
                    if (!compatibilityRan) {
                        PostMessageW(pear, WM_COMMAND, IDCANCEL, 0);
                        WaitUntilClosed(pear);
                    }
                }
                /* Answered once the button's handler, the save included, has returned. */
                SendMessageW(settings, WM_NULL, 0, 0);
                afterCompatibility = RecordText(Stored());
            },
            [] {});
        ASSERT_TRUE(confirmed.ran);
        EXPECT_TRUE(compatibilityRan);
        EXPECT_EQ(afterCompatibility, RecordText(SHARED_START));
        if (c.lands) {
            EXPECT_EQ(confirmed.error, (DWORD)ERROR_SUCCESS);
            EXPECT_EQ(RecordText(Stored()), RecordText(WithWriterFields(SHARED_START, 1, 1)));
        } else {
            EXPECT_EQ(confirmed.error, (DWORD)ERROR_SHARING_VIOLATION);
            EXPECT_EQ(RecordText(Stored()), RecordText(SHARED_START));
        }
        EXPECT_EQ(DirectoryEntries(directory.path), std::vector<std::string>{"vy_bio.dat"});
    }
}
