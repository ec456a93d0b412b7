# What the Windows build links instead of our Win32 subset: the system's own
# DLLs. The compiler's runtimes (libgcc, the C++ library, its threads) are
# linked into every module, so a module needs nothing beside it but the
# system and the host SDK DLL.
add_library(tempowin32 INTERFACE)
target_link_libraries(tempowin32 INTERFACE comdlg32 comctl32 gdi32 user32 kernel32)
add_link_options(-static)
# Floating point in SSE2 registers, IEEE single and double as written: the
# x87 unit's wider intermediates would round some colour and pixel
# conversions differently (a 16-bit channel off by one).
add_compile_options(-msse2 -mfpmath=sse)
enable_language(RC)
