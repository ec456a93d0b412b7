// What a scene asks of the time-code filter that its fixed behaviour will
// show otherwise than the user likely means: said before a render, and after
// each edit of a scene, never refused.
#pragma once

#include "app/Scene.h"

#include <string>
#include <vector>

namespace tempomark {

// One line a finding, each beginning with the filter it concerns:
// - a time code counted at a rate other than the scene's;
// - linear or smooth keys on X or Y through negative pixels (a negative
//   position is held as a NaN pattern, and a segment touching one holds);
// - value mode with values of 1000 or more (printed in exponent form), and a
//   prefix ending in a digit (the number follows it directly);
// - a font face that is not installed, naming the family drawn instead.
std::vector<std::string> SceneWarnings(const Scene& scene);

// Prints each as "tempomark: warning: ..." on stderr.
void PrintWarnings(const std::vector<std::string>& warnings);

} // namespace tempomark
