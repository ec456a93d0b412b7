// The libFuzzer program of one target; FUZZ_TARGET names its namespace.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::FUZZ_TARGET::FuzzOne(data, size);
}
