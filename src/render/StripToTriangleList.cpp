/*
 * Slides a window of three indices along the strip: 0 1 2 3 gives 0 1 2, then 2 1 3.
 */
#include "render/StripToTriangleList.h"

int StripToTriangleList(int stripIndexCount, const uint16_t* strip, uint16_t* list)
{
    int written = 0;
    for (int i = 2; i < stripIndexCount; ++i) {
        uint16_t a = strip[i - 2], b = strip[i - 1];
        const uint16_t c = strip[i];
        // A skipped triangle still advances i, so later windings keep their parity.
        if (a == b || b == c || a == c)
            continue;
        if (i & 1) {
            const uint16_t t = a;
            a = b;
            b = t;
        }
        list[written++] = a;
        list[written++] = b;
        list[written++] = c;
    }
    return written;
}
