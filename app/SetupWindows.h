// What the host shows beside a filter's setup dialog when a person sets it up
// on a display: a preview of the scene's current frame with every filter
// rendered, which follows each edit, key change and time change, and the
// time slider with the keys of the filter's tracks marked and the animate
// toggle. The dialog itself is the filter's own, opened over them.
#pragma once

#include "app/PluginHost.h"
#include "app/RenderJob.h"
#include "app/Scene.h"

#include <string>
#include <vector>

namespace tempomark {

// Opens the display for this process, unless `scripted` (steps were given:
// everything runs headless). Without `forced`, a display that cannot be
// opened (or none named in the environment) means headless and no error;
// with it, false and the reason.
bool OpenDisplayFor(bool scripted, bool forced, bool& opened, std::string& error);

// The job a scene describes, as far as showing its frames needs: input (the
// pattern resolved against the scene's folder, or synthetic frames), range,
// rate and frame size.
RenderOptions PreviewOptions(const Scene& scene, const std::string& sceneFolder);

struct DisplaySetupResult {
    int result = -1;   // what the dialog ended with: 1 OK, 0 Cancel, -1 not opened
    int frame = 0;     // the host's frame when it closed
    std::string error; // why the preview could not be shown, when it could not
};

// Runs filters[edited]'s setup dialog on the open display, beside the
// preview and the time slider, until the person closes it.
DisplaySetupResult RunSetupOnDisplay(const RenderOptions& job,
                                     const std::vector<ImageFilter*>& filters, size_t edited);

} // namespace tempomark
