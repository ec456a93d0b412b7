// Scripted runs of a filter's setup dialog: the edits a person would make,
// one step at a time, through the dialog's own controls, so that every edit
// takes the plug-in's path (tracks, undo holds) as it would at a screen.
#pragma once

#include "app/Scene.h"

#include "host/ImageFilter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tempomark {

struct SetupStep {
    enum class Kind { Set, Drag, Color, Font, Tick, Frame, Animate, Ok, Cancel };
    Kind kind = Kind::Ok;
    int control = 0;    // the dialog item the step works on
    std::string text;   // Set: what is typed; Font: the face
    int number = 0;     // Drag: steps; Frame: the frame
    bool accept = true; // Animate: on
    std::string words;  // the step as written, for messages
    // Tick: -1 toggles, 0 clears, 1 ticks.
    int tick = -1;
    uint32_t color = 0; // PackedRGB
    // Font: what is given; the rest stays as the dialog offers it.
    std::optional<int32_t> height, weight;
    std::optional<bool> italic, underline, strikeOut;
    std::optional<int> charSet;
    int line = 0; // where the step was written, for messages
};

// One step a line (see the README for the words); a line whose first word
// begins with '#' is a comment, and double quotes keep spaces in a word. `origin` names the source
// in messages.
std::optional<std::vector<SetupStep>> ParseSetupSteps(const std::vector<std::string>& lines,
                                                      const std::string& origin,
                                                      std::string& error);

struct SetupRun {
    int result = -1; // what the dialog ended with: 1 OK, 0 Cancel, -1 not opened
    bool movedTime = false;
    int frame = 0;     // the host's frame after the last Frame step
    std::string error; // a step that could not be made (the dialog was cancelled then)
    // Entries the dialog did not take as typed or dragged (kept within its
    // limits, or ignored), each naming its step.
    std::vector<std::string> warnings;
    // The plain settings the steps edited (what Cancel puts back), in order.
    std::vector<std::string> plainEdits;
};

// Opens the filter's setup dialog over `owner` and plays the steps. A script
// that does not end the dialog presses OK after its last step. `beforeClose`,
// when given, sees the dialog just before the step that ends it. The host's
// animate mode is off unless an animate step turns it on, and off again after.
SetupRun RunSetupSteps(ImageFilter& filter, HWND owner, const std::vector<SetupStep>& steps,
                       const std::function<void(HWND dialog)>& beforeClose = {});

// The tracks that the host places for this filter (X and Y under an anchor,
// Size under a size in percent) as they were before the dialog: their values
// are worked out for each frame size when rendering, whatever the dialog (or
// its preview's placement) left in them. Returns the names of those it put back.
std::vector<std::string> KeepPlacedTracks(const SceneFilter& before, SceneFilter& after);

// What a closed dialog kept and put back, in one line: after OK, that it kept
// the edits; after Cancel, the tracks whose edits stay (Cancel keeps what was
// written into tracks) and the plain settings put back. before and after are
// the filter's scene entry around the dialog.
std::string DescribeSetupEnd(const SetupRun& run, const SceneFilter& before,
                             const SceneFilter& after);

} // namespace tempomark
