// The C library's ctype.h, with the Microsoft runtime's isleadbyte beside it.
#pragma once

#include_next <ctype.h>

#ifdef __cplusplus
extern "C" {
#endif

// Non-zero when c is a lead byte of a double-byte character in the current
// ANSI code page (see GetACP).
int isleadbyte(int c);

#ifdef __cplusplus
}
#endif
