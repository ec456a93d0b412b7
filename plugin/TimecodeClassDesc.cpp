#include "plugin/TimecodeClassDesc.h"

#include "filter/PluginInfo.h"
#include "filter/TimecodeFilter.h"

#include <new>

namespace {
// Constant-initialised: usable before any constructor of the library has run.
constinit TimecodeClassDesc timecodeClassDesc;
} // namespace

ClassDesc* GetTimecodeClassDesc() {
    return &timecodeClassDesc;
}

const char* TimecodeClassDesc::ClassName() {
    return PluginInfo.name;
}

// The host deletes filters through their virtual destructor, which gives the
// memory back to the global allocator, so they must come from it.
void* TimecodeClassDesc::Create(BOOL) {
    static_assert(alignof(TimecodeFilter) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    void* memory = operator new(sizeof(TimecodeFilter), std::nothrow);
    if (memory == NULL) {
        return NULL;
    }
    // The host sees an ImageFilter behind the pointer it is given.
    return static_cast<ImageFilter*>(new (memory) TimecodeFilter());
}
