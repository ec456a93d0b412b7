// Global memory. A GMEM_FIXED handle is the block's address; a GMEM_MOVEABLE
// handle is a separate token whose block is reached through GlobalLock. Every
// handle is looked up in one table, so a stale or foreign handle is refused
// with ERROR_INVALID_HANDLE instead of being dereferenced.
#include <tempowin/globalmemory.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

struct Block {
    void* data; // null for a discarded (zero-byte moveable) block
    SIZE_T size;
    bool moveable;
    unsigned locks;
};

struct MoveableToken {
    unsigned char unused;
};

std::mutex tableMutex;
std::unordered_map<HGLOBAL, Block>& Table() {
    static auto* table = new std::unordered_map<HGLOBAL, Block>(); // outlives static destructors
    return *table;
}
std::atomic<int> failCountdown{0};

bool InjectedFailure() {
    int n = failCountdown.load();
    while (n > 0) {
        if (failCountdown.compare_exchange_weak(n, n - 1)) {
            return n == 1;
        }
    }
    return false;
}

HGLOBAL Refuse(DWORD error) {
    SetLastError(error);
    return NULL;
}

} // namespace

extern "C" HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (InjectedFailure() || bytes > SIZE_T(PTRDIFF_MAX) / 2) {
        return Refuse(ERROR_NOT_ENOUGH_MEMORY);
    }
    const bool moveable = (flags & GMEM_MOVEABLE) != 0;
    void* data = nullptr;
    // A zero-byte moveable block is born discarded, as documented; a zero-byte
    // fixed block is a real, unique address that holds nothing.
    if (!moveable || bytes > 0) {
        const size_t room = bytes > 0 ? bytes : 1;
        data = (flags & GMEM_ZEROINIT) ? std::calloc(room, 1) : std::malloc(room);
        if (data == nullptr) {
            return Refuse(ERROR_NOT_ENOUGH_MEMORY);
        }
    }
    HGLOBAL handle = moveable ? HGLOBAL(new MoveableToken()) : HGLOBAL(data);
    std::lock_guard<std::mutex> lock(tableMutex);
    Table()[handle] = Block{data, bytes, moveable, 0};
    return handle;
}

extern "C" LPVOID WINAPI GlobalLock(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto it = Table().find(mem);
    if (it == Table().end()) {
        return Refuse(ERROR_INVALID_HANDLE);
    }
    Block& block = it->second;
    if (block.moveable && block.data != nullptr) {
        ++block.locks;
    }
    return block.data;
}

extern "C" BOOL WINAPI GlobalUnlock(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto it = Table().find(mem);
    if (it == Table().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Block& block = it->second;
    if (block.locks == 0) {
        SetLastError(ERROR_SUCCESS); // fixed blocks and unlocked ones: nothing to undo
        return FALSE;
    }
    --block.locks;
    if (block.locks == 0) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    return TRUE;
}

extern "C" HGLOBAL WINAPI GlobalFree(HGLOBAL mem) {
    if (mem == NULL) {
        return NULL;
    }
    Block block;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        auto it = Table().find(mem);
        if (it == Table().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return mem;
        }
        block = it->second;
        Table().erase(it);
    }
    std::free(block.data);
    if (block.moveable) {
        delete static_cast<MoveableToken*>(mem);
    }
    return NULL;
}

extern "C" SIZE_T WINAPI GlobalSize(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto it = Table().find(mem);
    if (it == Table().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second.size;
}

extern "C" void TempoFailGlobalAlloc(int nth) {
    failCountdown.store(nth > 0 ? nth : 0);
}

extern "C" SIZE_T TempoGlobalBlockCount(void) {
    std::lock_guard<std::mutex> lock(tableMutex);
    return Table().size();
}
