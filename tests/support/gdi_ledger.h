#ifndef BIO_GDI_LEDGER_H
#define BIO_GDI_LEDGER_H

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "import_slots.h"

/* Keeps the books on a module's device contexts and GDI objects while it
   lives, through the module's import slots: every DC it gets or makes, every
   object it creates, selects and deletes. The system gives no such count
   (GetGuiResources is a stub under Wine, and an object deleted while still
   selected is freed later without a trace), so the discipline is checked
   here as the calls happen: no object deleted while selected or deleted
   twice, every DC handed back with the objects it started with, every DC
   the system lent it (for a paint or a drawn item) left holding what it held,
   and at the end nothing left over. */
struct GdiLedger {
    explicit GdiLedger(HMODULE module);
    ~GdiLedger();
    GdiLedger(const GdiLedger&) = delete;
    GdiLedger& operator=(const GdiLedger&) = delete;

    /* One line per breach so far, then whatever is still held; empty when
       the discipline held. */
    std::string Problems() const;

    int objectsCreated = 0, objectsDeleted = 0, selections = 0;
    int dcsTaken = 0, dcsGivenBack = 0; /* GetDC and CreateCompatibleDC; ReleaseDC and DeleteDC */
    std::vector<std::string> breaches;

  private:
    std::vector<std::unique_ptr<ImportSlot>> slots;
};

#endif
