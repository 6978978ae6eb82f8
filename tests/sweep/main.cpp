/*
 * Runs the sweep tests once per seed and supplies the random values and case bookkeeping they
 * share. A single generator, reseeded before each pass, feeds all the random helpers, so a pass is
 * repeatable from its seed as long as the draws keep their order. Tests bracket each case with
 * BeginCase and EndCase. In between, a watchdog thread times the case, and the text left in
 * currentCase lets a hang or a crash be reported by name.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>
#include <map>
#include <vector>

#include "entry/entry.h"
#include "sweep.h"

static unsigned seed;
static int scalePercent = 100;
static std::mt19937 generator;

/* The case in progress, read by the watchdog thread and the exception filter. */
static CRITICAL_SECTION caseLock;
static char currentCase[512];
static volatile LONG caseRunning;
static volatile DWORD caseStarted;
static DWORD caseLimitMs = 60000;
// Not reset between seeds: the second pass goes on numbering where the first stopped, so a case
// gets a lower number when its seed is run alone.
static std::map<std::string, int> caseCounts;
static std::string currentKind;
static int currentIndex;
static bool traceCases;

std::mt19937& SweepRandom() {
    return generator;
}

unsigned SweepSeed() {
    return seed;
}

int SweepCount(int base) {
    // Widened so that the product cannot overflow int. A base of 600 at scale 10 gives 60; a scale
    // of 0 still gives one case.
    long long count = (long long)base * scalePercent / 100;
    return count < 1 ? 1 : (int)count;
}

int RandomInt(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(generator);
}

int EdgeOrRandomInt() {
    static const int edges[] = {-2147483647 - 1,
                                -2147483647,
                                -1073741824,
                                -715827850,
                                -715827849,
                                -34,
                                -33,
                                -2,
                                -1,
                                0,
                                1,
                                2,
                                3,
                                9,
                                10,
                                65535,
                                65536,
                                268435456,
                                268435450,
                                268435451,
                                536870901,
                                536870902,
                                536870911,
                                536870912,
                                715827849,
                                715827850,
                                1073741824,
                                2147483646,
                                2147483647};
    // One draw in three takes a listed edge, one a moderate value, and one any 32-bit pattern.
    switch (RandomInt(0, 2)) {
    case 0:
        return edges[RandomInt(0, (int)std::size(edges) - 1)];
    case 1:
        return RandomInt(-100000, 100000);
    default:
        return (int)generator();
    }
}

std::string CaseName() {
    // Room for a full currentCase of 511 characters plus the seed prefix, so nothing more is cut
    // off here.
    char text[640];
    EnterCriticalSection(&caseLock);
    snprintf(text, sizeof(text), "seed %u, %s", seed, currentCase);
    LeaveCriticalSection(&caseLock);
    return text;
}

// Long descriptions are cut to fit currentCase.
void BeginCase(const std::string& kind, const std::string& description) {
    int index = ++caseCounts[kind];
    EnterCriticalSection(&caseLock);
    currentKind = kind;
    currentIndex = index;
    snprintf(currentCase, sizeof(currentCase), "%s #%d: %s", kind.c_str(), index,
             description.c_str());
    // The start time is stored before the running flag is raised; the other way round, the
    // watchdog could measure a new case from the previous one's start and stop the run.
    caseStarted = GetTickCount();
    InterlockedExchange(&caseRunning, 1);
    LeaveCriticalSection(&caseLock);
    /* Beside Wine's own trace on stderr, to find the case a trace line belongs to. */
    if (traceCases) {
        fprintf(stderr, "sweep case: %s\n", currentCase);
        fflush(stderr);
    }
}

void CountCase(const std::string& kind) {
    ++caseCounts[kind];
}

// currentCase keeps its text, which is how a crash between cases can still name the last one.
void EndCase() {
    InterlockedExchange(&caseRunning, 0);
}

/* A hang becomes a failure that names the case: the whole run stops. */
static DWORD WINAPI Watchdog(LPVOID) {
    for (;;) {
        Sleep(250);
        // Unsigned subtraction stays right when the tick count wraps to 0 during a case. Polling
        // adds up to about 250 ms to the limit.
        if (caseRunning && GetTickCount() - caseStarted > caseLimitMs) {
            fprintf(stderr, "\nSWEEP HANG: %s still running after %lu s\n", CaseName().c_str(),
                    (unsigned long)(caseLimitMs / 1000));
            fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

static LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception) {
    fprintf(stderr, "\nSWEEP CRASH: exception %08lx %s %s\n",
            (unsigned long)exception->ExceptionRecord->ExceptionCode,
            caseRunning ? "in" : "between cases, after", CaseName().c_str());
    fflush(stderr);
    // Passes the exception on, so the process still ends as it would without this report.
    return EXCEPTION_CONTINUE_SEARCH;
}

/* The seeds every run of the suite sweeps, one after the other, so that two runs
   test the same cases; --seed=N repeats one, --seed=fresh draws a new one. */
static const unsigned FIXED_SEEDS[] = {1, 20261225, 3141592653u, 777};
static std::vector<unsigned> seeds;

/* Seeds the generator afresh before each pass over the tests. */
struct Reseed : testing::EmptyTestEventListener {
    void OnTestIterationStart(const testing::UnitTest&, int iteration) override {
        // The modulo keeps the index in range if there are more passes than seeds.
        seed = seeds[(size_t)iteration % seeds.size()];
        generator.seed(seed);
        printf("sweep seed %u (repeat with --seed=%u or BIO_SWEEP_SEED=%u), scale %d%%, "
               "%lu s per case at most\n",
               seed, seed, seed, scalePercent, (unsigned long)(caseLimitMs / 1000));
        fflush(stdout);
    }
};

/* --name=VALUE on the command line, else the environment variable, else null. */
static const char* Option(int argc, char** argv, const char* name, const char* variable) {
    size_t length = strlen(name);
    for (int i = 1; i < argc; i++) {
        // Requiring '=' right after the name keeps a longer option with the same beginning from
        // matching. The first match wins.
        if (!strncmp(argv[i], name, length) && argv[i][length] == '=') {
            return argv[i] + length + 1;
        }
    }
    const char* value = getenv(variable);
    // A variable set to nothing counts as unset, whereas an empty value on the command line is
    // returned as an empty string.
    return value && *value ? value : nullptr;
}

int main(int argc, char** argv) {
    /* The dialog templates, for the module code linked in. */
    moduleInstance = GetModuleHandleA(NULL);
    // Must come before the watchdog starts and before the first case, since both enter this lock.
    InitializeCriticalSection(&caseLock);
    // Removes the framework's own flags from argv before the sweep options are looked up.
    testing::InitGoogleTest(&argc, argv);
    const char* seedText = Option(argc, argv, "--seed", "BIO_SWEEP_SEED");
    if (seedText == nullptr) {
        seeds.assign(FIXED_SEEDS, FIXED_SEEDS + std::size(FIXED_SEEDS));
    } else if (!strcmp(seedText, "fresh")) {
        seeds.push_back((unsigned)(GetTickCount() ^ (GetCurrentProcessId() << 16)));
    } else {
        seeds.push_back((unsigned)strtoul(seedText, nullptr, 10));
    }
    if (const char* scale = Option(argc, argv, "--scale", "BIO_SWEEP_SCALE")) {
        scalePercent = atoi(scale);
    }
    if (const char* limit = Option(argc, argv, "--case-seconds", "BIO_SWEEP_CASE_SECONDS")) {
        caseLimitMs = (DWORD)atoi(limit) * 1000;
    }
    // Presence alone decides: even --trace-cases=0 turns tracing on.
    traceCases = Option(argc, argv, "--trace-cases", "BIO_SWEEP_TRACE_CASES") != nullptr;
    /* One pass over the tests per seed. */
    GTEST_FLAG_SET(repeat, (int)seeds.size());
    // The framework takes ownership of the listener and deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new Reseed);
    SetUnhandledExceptionFilter(ReportCrash);
    CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
    int status = RUN_ALL_TESTS();
    printf("cases run, by kind:\n");
    for (const auto& kind : caseCounts) {
        printf("  %6d  %s\n", kind.second, kind.first.c_str());
    }
    printf("sweep seeds");
    for (unsigned each : seeds) {
        printf(" %u", each);
    }
    printf("\n");
    return status;
}
