/*
 * Places a block against the end of its committed pages, with an inaccessible page behind them, so
 * that an access running past the slack faults at once, while a stray write into the rest of the
 * pages shows up as a changed fill byte.
 */
#include "sweep.h"

#include <string.h>

enum { GUARD_PAGE = 4096, GUARD_FILL = 0xC3 };

GuardedBlock::GuardedBlock(size_t blockSize, size_t slack) {
    size_t used = blockSize + slack;
    committed = (used + GUARD_PAGE - 1) / GUARD_PAGE * GUARD_PAGE;
    if (committed == 0) {
        committed = GUARD_PAGE;
    }
    base = (unsigned char*)VirtualAlloc(nullptr, committed + GUARD_PAGE, MEM_RESERVE | MEM_COMMIT,
                                        PAGE_READWRITE);
    if (base == nullptr) {
        return;
    }
    DWORD old = 0;
    if (!VirtualProtect(base + committed, GUARD_PAGE, PAGE_NOACCESS, &old)) {
        VirtualFree(base, 0, MEM_RELEASE);
        base = nullptr;
        return;
    }
    memset(base, GUARD_FILL, committed);
    size = blockSize;
    // With blockSize 100 and slack 3, committed is 4096 and the block starts at offset 3993,
    // leaving three fill bytes before the guard page.
    block = base + committed - slack - blockSize;
}

GuardedBlock::~GuardedBlock() {
    if (base) {
        VirtualFree(base, 0, MEM_RELEASE);
    }
}

bool GuardedBlock::Untouched() const {
    for (unsigned char* p = base; p < block; p++) {
        if (*p != GUARD_FILL) {
            return false;
        }
    }
    for (unsigned char* p = block + size; p < base + committed; p++) {
        if (*p != GUARD_FILL) {
            return false;
        }
    }
    return true;
}
