// The maker's texts, shared by the library description, the filter's
// information record and the dialogs' resource script.
#pragma once

#define TEMPOMARK_NAME "Tempomark"
#define TEMPOMARK_VERSION_TEXT "Version 2.5"
#define TEMPOMARK_AUTHOR "The Tempomark developers"
#define TEMPOMARK_COPYRIGHT "Copyright (C) 2026 The Tempomark developers"
#define TEMPOMARK_WEB "https://tempomark.dev"
