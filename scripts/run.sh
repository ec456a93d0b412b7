#!/usr/bin/env bash
# Builds and installs Tempomark into install/ (the program is install/bin/tempomark),
# then runs its main job, the embedded default render, in the folder this was run from.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
(
    cd "$root"
    cmake --preset release >/dev/null
    cmake --build --preset release
    cmake --install build/release --prefix "$root/install" >/dev/null
)
if [ ! -x "$root/install/bin/tempomark" ]; then
    echo "The build installed no tempomark program into $root/install/bin." >&2
    exit 1
fi
exec "$root/install/bin/tempomark" render "$@"
