// Stand-in while the host's animation controllers are not built: scenes keep
// their tracks, but filters render from their records.
#include "app/SceneBinding.h"

namespace tempomark {

bool RestoreTracks(ImageFilter&, const SceneFilter&, std::string&) {
    return true;
}
void CaptureTracks(ImageFilter&, SceneFilter&) {}

} // namespace tempomark
