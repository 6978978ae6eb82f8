/*
 * Lets tests that share one settings file tell which program wrote what they read back, and runs
 * the helper processes that do the writing. A writer's number and record index are encoded in the
 * five dialog fields; decoding rebuilds those fields and compares, so values that no single record
 * would give are rejected. Fields and whole records also travel as lines of decimal numbers,
 * printed and parsed by matching pairs. A peer's handle goes from the start function to the wait
 * function, which closes it.
 */
#include "shared_settings.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <vector>

// Writer 2, index 30 gives 2030, 2, 3, 2002, 7. The remainders keep the day within 1 to 28 and the
// month within 1 to 12, so that clamping on save has nothing to change.
DialogFields WriterFields(int writer, int index) {
    return {{1000 * writer + index, writer, 1 + index % 28, 2000 + writer, 1 + index % 12}};
}

DialogFields FieldsOf(const BioSettingsRecord& record) {
    return {
        {record.birthYear, record.birthMonth, record.birthDay, record.viewYear, record.viewMonth}};
}

static bool SameFields(const DialogFields& a, const DialogFields& b) {
    return memcmp(a.values, b.values, sizeof(a.values)) == 0;
}

int FieldsOwner(const DialogFields& fields, int* index) {
    *index = 0;
    // Tested first, because the starting file's birth month of 5 is no writer's number and would
    // decode to -1.
    if (SameFields(fields, FieldsOf(SHARED_START))) {
        return 0;
    }
    int writer = fields.values[1];
    // Year 2030 with month 2 gives index 30. The rebuild below then catches a day or view date
    // that belongs to another record.
    int i = fields.values[0] - 1000 * writer;
    if (writer < 1 || writer > 2 || i < 1 || i > 999 ||
        !SameFields(fields, WriterFields(writer, i))) {
        return -1;
    }
    *index = i;
    return writer;
}

std::string FieldsText(const DialogFields& fields) {
    char text[80];
    snprintf(text, sizeof(text), "%d %d %d %d %d", fields.values[0], fields.values[1],
             fields.values[2], fields.values[3], fields.values[4]);
    return text;
}

bool ParseFields(const char* text, DialogFields* f) {
    int* v = f->values;
    // Text after the fifth number is ignored. On failure, the numbers read before the bad one have
    // already been stored.
    return sscanf(text, "%d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5;
}

std::string RecordText(const BioSettingsRecord& record) {
    // Reads the record as a plain row of ints, which holds only while every member is an int. The
    // count here follows the record's size, but ParseRecord has fifteen conversions written out.
    const int* fields = (const int*)&record;
    std::string text;
    for (size_t i = 0; i < sizeof(record) / sizeof(int); i++) {
        text += (i ? " " : "") + std::to_string(fields[i]);
    }
    return text;
}

bool ParseRecord(const char* text, BioSettingsRecord* record) {
    int* f = (int*)record;
    return sscanf(text, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &f[0], &f[1], &f[2], &f[3],
                  &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &f[10], &f[11], &f[12], &f[13],
                  &f[14]) == 15;
}

unsigned ChartBackground(const TestImage& image) {
    std::map<unsigned, int> counts;
    /* Below the two bands, each a tenth of the height. */
    for (int y = image.Height() / 5; y < image.Height(); y++) {
        for (int x = 0; x < image.Width(); x++) {
            counts[image.Pixel(x, y)]++;
        }
    }
    unsigned best = 0;
    int bestCount = -1;
    // The map runs in ascending order and the comparison is strict, so on a tie the lowest colour
    // value wins. With no pixels counted the result is 0.
    for (const auto& entry : counts) {
        if (entry.second > bestCount) {
            best = entry.first;
            bestCount = entry.second;
        }
    }
    return best;
}

HANDLE StartSettingsPeer(const std::string& arguments) {
    std::string line = Argument(ProgramDirectory() + "settings_peer.exe") + " " + arguments;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return nullptr;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}

/* A terminated process ends at once; one that does not is a fault to report,
   not to wait for. */
static const DWORD TERMINATED_WAIT_MS = 30000;

DWORD WaitForPeer(HANDLE process, DWORD timeoutMs) {
    // Stays as it is for a null handle and for a timeout, so a peer that never started reads like
    // one that was killed.
    DWORD status = 0xFFFFFFFF;
    if (process == nullptr) {
        return status;
    }
    if (WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process, &status);
    } else {
        TerminateProcess(process, 0xFFFFFFFF);
        // TerminateProcess does not wait for the end; without this wait the peer could still hold
        // its files open when the test goes on.
        if (WaitForSingleObject(process, TERMINATED_WAIT_MS) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the peer process did not end within " << TERMINATED_WAIT_MS
                          << " ms of being terminated";
        }
    }
    CloseHandle(process);
    return status;
}

std::string Argument(const std::string& text) {
    /* Backslashes before the closing quote would escape it: doubled, they stand
       for themselves. */
    size_t last = text.find_last_not_of('\\');
    size_t trailing = last == std::string::npos ? text.size() : text.size() - last - 1;
    return "\"" + text + std::string(trailing, '\\') + "\"";
}

HANDLE NewNamedEvent(std::string* name) {
    // Separates the events of one process, while the process id separates test programs running
    // side by side.
    static int counter;
    *name = "BioSettingsTest-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(counter++);
    return CreateEventA(nullptr, TRUE, FALSE, name->c_str());
}
