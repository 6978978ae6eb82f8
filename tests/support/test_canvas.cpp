/*
 * Draws into memory that can be read back as plain integers; if a step of the setup fails, bits
 * stays null and the destructor releases only what was made.
 */
#include "test_support.h"

TestCanvas::TestCanvas(int w, int h, unsigned fill) : width(w), height(h) {
    BITMAPINFO info = {};
    // The negative height puts the top row first in memory, so y * width + x needs no flipping.
    DibFillHeader(&info.bmiHeader, w, -h, 32);
    dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) {
        return;
    }
    void* pixels = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap == nullptr) {
        return;
    }
    oldBitmap = SelectObject(dc, bitmap);
    bits = (unsigned*)pixels;
    for (size_t i = 0; i < (size_t)w * h; i++) {
        bits[i] = fill;
    }
}

TestCanvas::~TestCanvas() {
    if (bitmap != nullptr) {
        // A bitmap cannot be deleted while it is selected into a DC.
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
    }
    if (dc != nullptr) {
        DeleteDC(dc);
    }
}

unsigned TestCanvas::Pixel(int x, int y) const {
    GdiFlush(); /* drawing may still be batched */
    // The top byte carries no colour.
    return bits[(size_t)y * width + x] & 0xFFFFFF;
}

std::vector<unsigned> TestCanvas::Pixels() const {
    std::vector<unsigned> pixels;
    if (!Ready()) {
        return pixels;
    }
    GdiFlush();
    pixels.assign(bits, bits + (size_t)width * height);
    for (unsigned& p : pixels) {
        p &= 0xFFFFFF;
    }
    return pixels;
}
