#!/usr/bin/env bash
# Makes the Wine prefix that the Windows build's tests run in, inside the
# build tree, once; the font replacements are imported again when they change.
# With "stop", ends the prefix's server (and the processes of this prefix).
#   wine-prefix.sh PREFIX FONTS_REG
#   wine-prefix.sh PREFIX stop
set -euo pipefail
prefix=$1
fonts=$2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ "$fonts" = stop ]; then
    wineserver -k 2>/dev/null || true
    exit 0
fi
ready=$prefix/.tempomark-ready
if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    wineboot -i >/dev/null 2>&1
    rm -f "$ready"
fi
if [ ! -f "$ready" ] || [ "$fonts" -nt "$ready" ]; then
    # Z: is the root of the Unix file system in every prefix.
    wine regedit /S "Z:$fonts" >/dev/null 2>&1
    # The server writes the registry out when it ends; wait for it.
    wineserver -w
    touch "$ready"
fi
