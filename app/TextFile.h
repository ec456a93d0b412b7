// Small text files the host keeps (scenes, farm job files, batch scripts).
#pragma once

#include <optional>
#include <string>

namespace tempomark {

// Written to a temporary beside path and renamed over it: a reader sees the old
// file or the new one, never part of one. On failure why holds the system's reason.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& why);

std::optional<std::string> ReadTextFile(const std::string& path, std::string& why);

} // namespace tempomark
