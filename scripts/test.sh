#!/usr/bin/env bash
# Builds Tempomark and runs every test: scripts/test.sh [release|asan|pe32]
# pe32 is the Windows build, tested under Wine against the Linux (release)
# build's frames, metrics and dialogs, which it builds first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-release}
"$root/scripts/deps.sh"
cd "$root"
if [ "$preset" = pe32 ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target stamphost stampcompare tempomark_flt
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
