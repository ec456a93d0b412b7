#include "gdi/GdiLock.h"

namespace tempowin::gdi {

std::mutex& GdiLock() {
    static std::mutex* lock = new std::mutex(); // never destroyed: code run at exit may still draw
    return *lock;
}

} // namespace tempowin::gdi
