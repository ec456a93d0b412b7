/*
 * Lists the offered classes; the count follows from the table's length.
 */
#include "plugin/ClassList.h"

#include "filter/MakerText.h"
#include "plugin/TimecodeClassDesc.h"

#include <iterator>

const PluginClassEntry classList[] = {
    {TEMPOMARK_NAME, GetTimecodeClassDesc},
};
const int classCount = int(std::size(classList));
