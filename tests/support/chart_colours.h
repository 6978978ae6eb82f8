#ifndef BIO_CHART_COLOURS_H
#define BIO_CHART_COLOURS_H

/* The chart's colours as the images read back (0xRRGGBB), for the tests that
   render it directly and through the DLL. */
static const unsigned UNTOUCHED = 0x070707u; /* a TestImage filled with 7 */
static const unsigned GREY = 0x808080u;
static const unsigned BLACK = 0x000000u;
static const unsigned PHYSICAL = 0x0000FFu;
static const unsigned EMOTIONAL = 0x00FF00u;
static const unsigned INTELLECTUAL = 0xFF0000u;

inline bool IsCurve(unsigned pixel) {
    return pixel == PHYSICAL || pixel == EMOTIONAL || pixel == INTELLECTUAL;
}

#endif
