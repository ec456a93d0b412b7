// The system colours, for the drawing helpers and the controls.
#pragma once

#include <windows.h>

namespace tempowin::user {

// A brush argument may name a system colour as its index plus one; this gives
// the brush itself.
HBRUSH RealBrush(HBRUSH brush);

} // namespace tempowin::user
