// Outputs appear whole or not at all: each is written under a hidden
// temporary name in its own folder and renamed into place when complete.
#pragma once

#include <string>

namespace tempomark {

// ".shot.0001.tempomark-" for "shot.0001.exr": how the temporaries of path begin.
std::string TempPrefixFor(const std::string& path);

// A hidden name beside path for writing it, unique to this process and call:
// ".shot.0001.tempomark-PID-N.exr"; the extension stays last, since some
// writers look at it.
std::string TempPathFor(const std::string& path);

// Publishes temp under path; refuses to replace an existing file unless asked,
// even one that appeared while the output was being written.
bool Publish(const std::string& temp, const std::string& path, bool overwrite, std::string& error);

} // namespace tempomark
