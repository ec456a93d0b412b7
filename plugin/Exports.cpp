#include "plugin/Exports.h"

#include "filter/MakerText.h"
#include "plugin/ClassList.h"

namespace {
const char libraryDescription[256] = TEMPOMARK_NAME ", " TEMPOMARK_COPYRIGHT;
// 2000 in the high word, 5 in the next byte: the host's version scheme.
const ULONG libraryVersion = 0x07D00500;
} // namespace

extern "C" const char* LibDescription() {
    return libraryDescription;
}

extern "C" int LibNumberClasses() {
    return classCount;
}

extern "C" ClassDesc* LibClassDesc(int index) {
    if (index < 0 || index >= classCount) {
        return NULL;
    }
    return classList[index].get();
}

extern "C" ULONG LibVersion() {
    return libraryVersion;
}
