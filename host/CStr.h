// The host's string class: owns a NUL-terminated copy of its text.
#pragma once

class CStr {
public:
    CStr();
    CStr(const char* text);
    CStr(const CStr& other);
    CStr(CStr&& other) noexcept;
    CStr& operator=(const CStr& other);
    CStr& operator=(CStr&& other) noexcept;
    ~CStr();

    int Length() const { return length; }
    // A moved-from string reads as empty.
    char* data();
    const char* data() const;
    // Index Length() is the terminator; anything further is refused with 0.
    char& operator[](int index);
    char operator[](int index) const;

private:
    char* text;
    int length;
};
