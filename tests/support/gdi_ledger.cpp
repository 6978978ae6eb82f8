/*
 * Routes a module's GDI and DC calls through hooks that note each call and pass it on to the real
 * function, so that leaks and misuse become text a test can print. The constructor clears the
 * shared maps, patches the import slots and then publishes itself in a file-wide pointer, through
 * which the hooks, being plain functions, reach it. Breaches visible at the moment of a call go
 * into the ledger's list, while Problems() works out leftovers from the maps. The maps and the
 * pointer serve one ledger at a time and have no lock, so the hooked calls should come from one
 * thread.
 */
#include "gdi_ledger.h"

#include <stdio.h>

#include <map>

namespace {

// An entry outlives the DC: giving it back only clears live, which is how a second ReleaseDC or
// DeleteDC of the same handle is recognised.
struct DcState {
    bool window = false;
    bool live = true;
    bool lent = false; /* handed to the module (a paint or draw-item DC), not got by it */
    // Both maps gain their keys together in LedgerSelectObject: original is written once per type,
    // current at each selection.
    std::map<DWORD, HGDIOBJ> original, current; /* by object type */
};

// The count stays after deletion, so a later selection or second deletion of the handle can still
// be reported with its kind.
struct ObjectState {
    const char* kind;
    int deletions = 0;
};

GdiLedger* ledger;
std::map<HDC, DcState> dcs;
std::map<HGDIOBJ, ObjectState> objects;

/* The functions as they were before the ledger's slots were patched, by name. */
std::map<std::string, void*> originals;

// F must be the exact signature and calling convention, since the map holds bare void pointers.
// The name must be spelled as in HOOKS: an unknown one would yield null.
template <typename F> F Original(const char* name) {
    return (F)originals[name];
}

std::string Handle(const void* handle) {
    char text[32];
    snprintf(text, sizeof(text), "%p", handle);
    return text;
}

void Breach(const std::string& what) {
    if (ledger != nullptr) {
        ledger->breaches.push_back(what);
    }
}

// An extended pen (OBJ_EXTPEN) falls under the default.
const char* TypeName(DWORD type) {
    switch (type) {
    case OBJ_BITMAP:
        return "bitmap";
    case OBJ_FONT:
        return "font";
    case OBJ_BRUSH:
        return "brush";
    case OBJ_PEN:
        return "pen";
    default:
        return "object";
    }
}

void Created(HGDIOBJ object, const char* kind) {
    if (object == nullptr || ledger == nullptr) {
        return;
    }
    // Assigning, not inserting, matters because the system reuses handle values: if a deleted
    // brush's handle comes back as a new pen, the entry must become a pen with 0 deletions, or its
    // first deletion would count as a second.
    objects[object] = {kind, 0};
    ledger->objectsCreated++;
}

void TookDc(HDC dc, bool window) {
    if (dc == nullptr || ledger == nullptr) {
        return;
    }
    // A fresh state replaces what an earlier DC with the same handle value left behind, including
    // its selections.
    DcState state;
    state.window = window;
    dcs[dc] = state;
    ledger->dcsTaken++;
}

/* A DC given back must hold again the objects it held when first selected into. */
void GiveBackDc(HDC dc, const char* how) {
    auto found = dcs.find(dc);
    if (found == dcs.end() || !found->second.live) {
        Breach(std::string(how) + " of a DC the module does not hold: " + Handle(dc));
        return;
    }
    DcState& state = found->second;
    // Compares per object type. If a DC held font A and the module selected B and then C, original
    // is A and current is C, which is a breach; selecting A again before the return makes them
    // equal.
    for (const auto& entry : state.original) {
        if (state.current[entry.first] != entry.second) {
            Breach(std::string(how) + " of DC " + Handle(dc) + " still holding its " +
                   TypeName(entry.first) + " " + Handle(state.current[entry.first]) +
                   " instead of the original " + Handle(entry.second));
        }
    }
    state.live = false;
    ledger->dcsGivenBack++;
}

HDC WINAPI LedgerGetDC(HWND window) {
    HDC dc = Original<HDC(WINAPI*)(HWND)>("GetDC")(window);
    TookDc(dc, true);
    return dc;
}

int WINAPI LedgerReleaseDC(HWND window, HDC dc) {
    // Only the wrong kind of return is checked here. A handle that is not in the map is left to
    // GiveBackDc, so it is reported once.
    auto found = dcs.find(dc);
    if (found != dcs.end() && !found->second.window) {
        Breach("ReleaseDC of a memory DC " + Handle(dc));
    }
    GiveBackDc(dc, "ReleaseDC");
    return Original<int(WINAPI*)(HWND, HDC)>("ReleaseDC")(window, dc);
}

HDC WINAPI LedgerCreateCompatibleDC(HDC dc) {
    HDC made = Original<HDC(WINAPI*)(HDC)>("CreateCompatibleDC")(dc);
    TookDc(made, false);
    return made;
}

BOOL WINAPI LedgerDeleteDC(HDC dc) {
    auto found = dcs.find(dc);
    if (found != dcs.end() && found->second.window) {
        Breach("DeleteDC of a window DC " + Handle(dc));
    }
    GiveBackDc(dc, "DeleteDC");
    return Original<BOOL(WINAPI*)(HDC)>("DeleteDC")(dc);
}

HGDIOBJ WINAPI LedgerSelectObject(HDC dc, HGDIOBJ object) {
    // SelectObject's result does not tell which kind of object was replaced, so the type of the
    // new object serves as the key: selecting a font replaces a font.
    DWORD type = GetObjectType(object);
    auto made = objects.find(object);
    if (made != objects.end() && made->second.deletions > 0) {
        Breach(std::string("selects the deleted ") + made->second.kind + " " + Handle(object));
    }
    HGDIOBJ previous = Original<HGDIOBJ(WINAPI*)(HDC, HGDIOBJ)>("SelectObject")(dc, object);
    if (ledger != nullptr) {
        ledger->selections++;
    }
    auto found = dcs.find(dc);
    if (found == dcs.end() || !found->second.live) {
        /* A DC the system lent for a message: what was selected into it must be
           back when the module is done, which Problems() checks. */
        DcState state;
        state.lent = true;
        // Also replaces the entry of a DC already given back whose handle value has come round
        // again. The new state is live, so later selections into the lent DC add to it rather than
        // start over.
        found = dcs.insert_or_assign(dc, state).first;
    }
    /* A region's selection returns a complexity, not an object. */
    if (type != OBJ_REGION && previous != nullptr && previous != HGDI_ERROR) {
        DcState& state = found->second;
        // Only the first selection of a type sees what the DC came with; later ones return the
        // module's own objects and must not overwrite it.
        if (state.original.count(type) == 0) {
            state.original[type] = previous;
        }
        state.current[type] = object;
    }
    return previous;
}

// Checks before deleting, then forwards the call even after a breach, so the module gets the
// system's real answer. Deleting an object made by a function without a hook, or a stock object,
// is reported as not created here.
BOOL WINAPI LedgerDeleteObject(HGDIOBJ object) {
    auto made = objects.find(object);
    if (made == objects.end()) {
        Breach("deletes an object it did not create: " + Handle(object));
    } else {
        // The postfix increment tests the count before this call: the first deletion sees 0 and
        // passes, the second sees 1 and is a breach.
        if (made->second.deletions++ > 0) {
            Breach(std::string("deletes the ") + made->second.kind + " " + Handle(object) +
                   " again");
        }
        // Looks through lent DCs as well as those the module took, since both are live while in
        // use.
        for (const auto& dc : dcs) {
            for (const auto& selected : dc.second.current) {
                if (dc.second.live && selected.second == object) {
                    Breach(std::string("deletes the ") + made->second.kind + " " + Handle(object) +
                           " while it is selected into DC " + Handle(dc.first));
                }
            }
        }
        if (ledger != nullptr) {
            ledger->objectsDeleted++;
        }
    }
    return Original<BOOL(WINAPI*)(HGDIOBJ)>("DeleteObject")(object);
}

HFONT WINAPI LedgerCreateFontIndirectA(const LOGFONTA* font) {
    HFONT made = Original<HFONT(WINAPI*)(const LOGFONTA*)>("CreateFontIndirectA")(font);
    Created(made, "font");
    return made;
}

HBRUSH WINAPI LedgerCreateSolidBrush(COLORREF colour) {
    HBRUSH made = Original<HBRUSH(WINAPI*)(COLORREF)>("CreateSolidBrush")(colour);
    Created(made, "brush");
    return made;
}

HPEN WINAPI LedgerCreatePen(int style, int width, COLORREF colour) {
    HPEN made = Original<HPEN(WINAPI*)(int, int, COLORREF)>("CreatePen")(style, width, colour);
    Created(made, "pen");
    return made;
}

HRGN WINAPI LedgerCreateRectRgn(int left, int top, int right, int bottom) {
    HRGN made =
        Original<HRGN(WINAPI*)(int, int, int, int)>("CreateRectRgn")(left, top, right, bottom);
    Created(made, "region");
    return made;
}

HBITMAP WINAPI LedgerCreateCompatibleBitmap(HDC dc, int width, int height) {
    HBITMAP made =
        Original<HBITMAP(WINAPI*)(HDC, int, int)>("CreateCompatibleBitmap")(dc, width, height);
    Created(made, "bitmap");
    return made;
}

HBITMAP WINAPI LedgerCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                      HANDLE section, DWORD offset) {
    HBITMAP made = Original<HBITMAP(WINAPI*)(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD)>(
        "CreateDIBSection")(dc, info, usage, bits, section, offset);
    Created(made, "DIB section");
    return made;
}

// The function name does double duty: it finds the import slot and is the key under which
// Original() looks up the real address.
const struct {
    const char* dll;
    const char* function;
    void* hook;
} HOOKS[] = {
    {"user32.dll", "GetDC", (void*)LedgerGetDC},
    {"user32.dll", "ReleaseDC", (void*)LedgerReleaseDC},
    {"gdi32.dll", "CreateCompatibleDC", (void*)LedgerCreateCompatibleDC},
    {"gdi32.dll", "DeleteDC", (void*)LedgerDeleteDC},
    {"gdi32.dll", "SelectObject", (void*)LedgerSelectObject},
    {"gdi32.dll", "DeleteObject", (void*)LedgerDeleteObject},
    {"gdi32.dll", "CreateFontIndirectA", (void*)LedgerCreateFontIndirectA},
    {"gdi32.dll", "CreateSolidBrush", (void*)LedgerCreateSolidBrush},
    {"gdi32.dll", "CreatePen", (void*)LedgerCreatePen},
    {"gdi32.dll", "CreateRectRgn", (void*)LedgerCreateRectRgn},
    {"gdi32.dll", "CreateCompatibleBitmap", (void*)LedgerCreateCompatibleBitmap},
    {"gdi32.dll", "CreateDIBSection", (void*)LedgerCreateDIBSection},
};

} // namespace

GdiLedger::GdiLedger(HMODULE module) {
    dcs.clear();
    objects.clear();
    originals.clear();
    for (const auto& hook : HOOKS) {
        auto slot = std::make_unique<ImportSlot>(module, hook.dll, hook.function, hook.hook);
        // A function the module does not import is left out without complaint, as its hook can
        // never be called through this module.
        if (slot->Patched()) {
            originals[hook.function] = slot->original;
            slots.push_back(std::move(slot));
        }
    }
    ledger = this;
}

GdiLedger::~GdiLedger() {
    /* Unpatch in reverse order of patching. */
    while (!slots.empty()) {
        // The ledger pointer is still set while the slots go, so a hook called in between still
        // records.
        slots.pop_back();
    }
    ledger = nullptr;
    dcs.clear();
    objects.clear();
}

std::string GdiLedger::Problems() const {
    std::string text;
    for (const std::string& breach : breaches) {
        text += breach + "\n";
    }
    for (const auto& object : objects) {
        if (object.second.deletions == 0) {
            text += std::string("never deleted: ") + object.second.kind + " " +
                    Handle(object.first) + "\n";
        }
    }
    for (const auto& dc : dcs) {
        if (dc.second.lent) {
            for (const auto& entry : dc.second.original) {
                // The map is const here, so operator[] is not available; at() cannot throw because
                // each type in original is also in current.
                if (dc.second.current.at(entry.first) != entry.second) {
                    text += std::string("left selected in the lent DC ") + Handle(dc.first) + ": " +
                            TypeName(entry.first) + " " +
                            Handle(dc.second.current.at(entry.first)) + "\n";
                }
            }
        } else if (dc.second.live) {
            text += std::string("never ") + (dc.second.window ? "released" : "deleted") + ": DC " +
                    Handle(dc.first) + "\n";
        }
    }
    return text;
}
