#ifndef BIO_SWEEP_H
#define BIO_SWEEP_H

#include <windows.h>

#include <random>
#include <string>

/* The run's generator. The tests run once for each seed of a fixed list, so
   every run sweeps the same cases; --seed=N or BIO_SWEEP_SEED=N runs them for
   that seed alone, and --seed=fresh for a new one, printed so that a failing
   run can be repeated. */
std::mt19937& SweepRandom();
unsigned SweepSeed();
/* How many cases of a kind to run: the base count scaled by --scale=PERCENT
   or BIO_SWEEP_SCALE (100 by default), at least 1. */
int SweepCount(int base);

/* Names the case about to run: a case still running after the time bound,
   or one that dies of an exception, is reported with the seed and this name.
   Counts the case under its kind for the summary printed at the end. */
void BeginCase(const std::string& kind, const std::string& description);
void EndCase();
/* Counts a part of a case (one field's input, say) under its own kind. */
void CountCase(const std::string& kind);
/* "seed S, KIND #N: DESCRIPTION", for failure messages. */
std::string CaseName();

int RandomInt(int low, int high);
/* One of the integers at the ends of the 32-bit range, near 0 or at the limits
   the module's size rules have, or a random one. */
int EdgeOrRandomInt();

/* A block of memory whose last byte is followed by a page that may not be
   touched: a write past the block faults at once. The bytes before the block
   on its first page and the `slack` bytes between its end and the page hold a
   known pattern, checked by Untouched(). */
struct GuardedBlock {
    unsigned char* base = nullptr;
    size_t committed = 0;
    unsigned char* block = nullptr;
    size_t size = 0;
    GuardedBlock(size_t size, size_t slack);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;
    bool Ready() const {
        return block != nullptr;
    }
    /* Whether every byte outside [block, block + size) still holds the pattern. */
    bool Untouched() const;
};

#endif
