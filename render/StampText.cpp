#include "render/StampText.h"

#include <stdio.h>
#include <string.h>

void FormatValueText(StampTextBuffer text, const char (&prefix)[256], float value) {
    char number[64];
    const int numberLength = snprintf(number, sizeof number, "%.3g", double(value));
    const size_t room = sizeof(StampTextBuffer) - 1 - size_t(numberLength > 0 ? numberLength : 0);
    // A loaded record may hold a prefix without a terminator: never look past its field.
    const void* end = memchr(prefix, '\0', 255);
    size_t prefixLength = end ? size_t(static_cast<const char*>(end) - prefix) : 255;
    if (prefixLength > room) {
        prefixLength = room;
    }
    memcpy(text, prefix, prefixLength);
    memcpy(text + prefixLength, number, size_t(numberLength > 0 ? numberLength : 0) + 1);
}
