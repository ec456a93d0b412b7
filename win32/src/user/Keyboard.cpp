// The keyboard: the state of every key as of the last input message read from
// the thread's queue, as GetKeyState reports it, the live state beneath it,
// and the US English layout through which keys become characters.
#include "user/Input.h"

#include <array>
#include <atomic>
#include <cstring>

namespace tempowin::user {

namespace {

// Bit 0x80: down; bit 0x01: toggled (Caps Lock and the like), as Windows keeps them.
thread_local std::array<BYTE, 256> keyState{};
std::array<std::atomic<bool>, 256> liveDown{};

struct Shifted {
    UINT key;
    char plain;
    char shifted;
};

constexpr Shifted kPunctuation[] = {
    {VK_SPACE, ' ', ' '},     {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PLUS, '=', '+'},
    {VK_OEM_4, '[', '{'},     {VK_OEM_6, ']', '}'},      {VK_OEM_5, '\\', '|'},
    {VK_OEM_1, ';', ':'},     {VK_OEM_7, '\'', '"'},     {VK_OEM_3, '`', '~'},
    {VK_OEM_COMMA, ',', '<'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_OEM_102, '\\', '|'},  {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},
    {VK_SUBTRACT, '-', '-'},  {VK_DIVIDE, '/', '/'},     {VK_DECIMAL, '.', '.'},
    {VK_RETURN, '\r', '\r'},  {VK_ESCAPE, 0x1B, 0x1B},   {VK_BACK, '\b', '\b'},
    {VK_TAB, '\t', '\t'},
};

constexpr char kShiftedDigits[] = ")!@#$%^&*(";

bool Down(const BYTE* state, UINT key) {
    return (state[key] & 0x80) != 0;
}

void Set(std::array<BYTE, 256>& state, UINT key, bool down) {
    BYTE& slot = state[key & 0xFF];
    if (down && !(slot & 0x80)) {
        slot ^= 0x01;
    }
    slot = BYTE(down ? (slot | 0x80) : (slot & ~0x80));
}

// The left and right keys behind VK_SHIFT, VK_CONTROL and VK_MENU.
UINT SidedKey(UINT key, UINT scanCode, bool extended) {
    switch (key) {
    case VK_SHIFT:
        return scanCode == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    default:
        return 0;
    }
}

} // namespace

void NoteKeyRead(UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    if (!down && msg != WM_KEYUP && msg != WM_SYSKEYUP) {
        return;
    }
    const UINT key = UINT(wParam) & 0xFF;
    Set(keyState, key, down);
    if (UINT sided = SidedKey(key, UINT(lParam >> 16) & 0xFF, (lParam & (1 << 24)) != 0)) {
        Set(keyState, sided, down);
    }
}

void NoteMouseRead(UINT msg, WPARAM wParam) {
    if (msg < WM_MOUSEFIRST || msg > WM_MOUSELAST || msg == WM_MOUSEWHEEL) {
        return;
    }
    Set(keyState, VK_LBUTTON, (wParam & MK_LBUTTON) != 0);
    Set(keyState, VK_RBUTTON, (wParam & MK_RBUTTON) != 0);
    Set(keyState, VK_MBUTTON, (wParam & MK_MBUTTON) != 0);
}

void NoteLiveKey(UINT key, bool down) {
    liveDown[key & 0xFF].store(down);
}

bool LiveKeyDown(UINT key) {
    return liveDown[key & 0xFF].load();
}

bool CharacterOfKey(UINT key, const BYTE* state, char* out) {
    const bool shift = Down(state, VK_SHIFT);
    if (Down(state, VK_MENU)) {
        return false; // menu keys, not text
    }
    if (Down(state, VK_CONTROL)) {
        // Ctrl with a letter is its control character (Ctrl+A is 1); with
        // anything else, nothing.
        if (key >= 'A' && key <= 'Z') {
            *out = char(key - 'A' + 1);
            return true;
        }
        return false;
    }
    if (key >= 'A' && key <= 'Z') {
        const bool capital = shift != ((state[VK_CAPITAL] & 0x01) != 0);
        *out = char(capital ? key : key - 'A' + 'a');
        return true;
    }
    if (key >= '0' && key <= '9') {
        *out = shift ? kShiftedDigits[key - '0'] : char(key);
        return true;
    }
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
        *out = char('0' + (key - VK_NUMPAD0));
        return true;
    }
    for (const Shifted& s : kPunctuation) {
        if (s.key == key) {
            *out = shift ? s.shifted : s.plain;
            return true;
        }
    }
    return false;
}

const BYTE* KeyStateTable() {
    return keyState.data();
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" SHORT WINAPI GetKeyState(int virtualKey) {
    const BYTE s = KeyStateTable()[virtualKey & 0xFF];
    return SHORT((s & 0x80 ? 0x8000 : 0) | (s & 0x01));
}

extern "C" SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    return SHORT(LiveKeyDown(UINT(virtualKey)) ? 0x8000 : 0);
}

extern "C" BOOL WINAPI GetKeyboardState(LPBYTE state) {
    if (state == nullptr) {
        return FALSE;
    }
    std::memcpy(state, KeyStateTable(), 256);
    return TRUE;
}
