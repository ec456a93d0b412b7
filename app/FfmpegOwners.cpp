/*
 * Joins FFmpeg's error codes to the message it logged about them. ConfigureMovieLibrary installs
 * KeepLastError, which stores the latest error in a thread-local string, and AvError adds that
 * string to the code's text. AvError therefore has to run on the thread where the error was
 * logged.
 */
#include "app/FfmpegOwners.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <mutex>

namespace tempomark {

namespace {

thread_local std::string lastLogged;

extern "C" void KeepLastError(void* object, int level, const char* format, va_list args) {
    // FFmpeg's levels rise as messages become less serious, so this keeps errors and worse.
    if (level > AV_LOG_ERROR) {
        return;
    }
    char text[512];
    int prefix = 1;
    av_log_format_line2(object, level, format, args, text, sizeof text, &prefix);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) {
        line.pop_back();
    }
    // The object's name in brackets ("[dnxhd @ 0x...] ") says nothing to a user.
    if (line.size() > 1 && line[0] == '[') {
        if (const size_t close = line.find("] "); close != std::string::npos) {
            line.erase(0, close + 2);
        }
    }
    // A blank line does not replace an earlier message.
    if (!line.empty()) {
        lastLogged = line;
    }
}

} // namespace

void ConfigureMovieLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(KeepLastError); });
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_make_error_string(text, sizeof text, code);
    std::string reason = text;
    if (!lastLogged.empty()) {
        reason += " (" + lastLogged + ")";
        // Cleared once used, so that a later failure does not repeat it.
        lastLogged.clear();
    }
    return reason;
}

std::string AvFailure(const std::string& step, const std::string& file, int code) {
    return step + " \"" + file + "\": " + AvError(code);
}

} // namespace tempomark
