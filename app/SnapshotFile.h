// A window's snapshot written as an image file, for `about --snapshot` and
// `setup --snapshot`.
#pragma once

#include <tempowin/snapshot.h>

#include <string>

namespace tempomark {

// The format follows the extension. Written through a temporary file renamed
// into place; an existing file is kept unless overwrite is set. False and the
// reason on failure.
bool WriteSnapshot(const std::string& path, const tempowin::SnapshotImage& image, bool overwrite,
                   std::string& error);

} // namespace tempomark
