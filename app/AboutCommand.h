// `tempomark about`: opens the plug-in's about box as the host does, and can
// write a picture of it as it appears.
#pragma once

#include "app/PluginHost.h"

#include <string>

#include <tempowin/snapshot.h>

namespace tempomark {

// Writes a window's snapshot to an image file (the format follows the
// extension) through a temporary file renamed into place; an existing file is
// kept unless overwrite is set. False and the reason on failure.
bool WriteSnapshot(const std::string& path, const tempowin::SnapshotImage& image, bool overwrite,
                   std::string& error);

// Shows the about box of the plug-in's first class, takes its snapshot once
// it is open when snapshotPath is not empty, and closes it with Enter. With
// the display open and no snapshot asked for, the box stays until the person
// closes it.
// Returns the exit code: 0, or 1 with the reason when it cannot be done.
int RunAbout(const PluginHost& plugin, const std::string& snapshotPath, bool overwrite,
             std::string& error);

} // namespace tempomark
