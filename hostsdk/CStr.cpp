/*
 * Keeps a string as its own null-terminated heap copy with the length beside it. Copying allocates
 * anew, while move construction takes the buffer and leaves the source null with length 0, so the
 * accessors test for null before touching the text.
 */
#include "host/CStr.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {
char* CopyText(const char* text, int length) {
    char* copy = new char[size_t(length) + 1];
    std::memcpy(copy, text, size_t(length));
    copy[length] = '\0';
    return copy;
}
} // namespace

CStr::CStr() : text(CopyText("", 0)), length(0) {}

CStr::CStr(const char* t) {
    const size_t n = t ? std::strlen(t) : 0;
    // Longer text is cut so that the length fits an int.
    length = n > size_t(INT32_MAX) ? INT32_MAX : int(n);
    text = CopyText(t ? t : "", length);
}

CStr::CStr(const CStr& other) : text(CopyText(other.text, other.length)), length(other.length) {}

CStr::CStr(CStr&& other) noexcept : text(other.text), length(other.length) {
    other.text = nullptr;
    other.length = 0;
}

CStr& CStr::operator=(const CStr& other) {
    if (this != &other) {
        // The copy is made before this string changes, so a failed allocation leaves it intact.
        CStr copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CStr& CStr::operator=(CStr&& other) noexcept {
    std::swap(text, other.text);
    std::swap(length, other.length);
    return *this;
}

CStr::~CStr() {
    delete[] text;
}

// The scratch characters handed out for a moved-from string or an index
// outside it are each thread's own: filters render on several threads at once.
char* CStr::data() {
    thread_local char empty[1];
    empty[0] = '\0';
    return text ? text : empty;
}

const char* CStr::data() const {
    return text ? text : "";
}

char& CStr::operator[](int index) {
    thread_local char outside;
    // An index equal to length is allowed and reaches the terminator.
    if (text == nullptr || index < 0 || index > length) {
        outside = '\0';
        return outside;
    }
    return text[index];
}

char CStr::operator[](int index) const {
    if (text == nullptr || index < 0 || index > length) {
        return '\0';
    }
    return text[index];
}
