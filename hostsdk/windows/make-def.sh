#!/usr/bin/env bash
# Writes the export list of the host SDK DLL from its compiled objects: every
# external name that a host SDK source defines itself (template and inline
# copies, which every module makes its own, stay out), data marked DATA.
#   hostsdk/windows/make-def.sh build/pe32 > hostsdk/windows/tempohost.def
set -euo pipefail
build=${1:?usage: make-def.sh BUILD_DIR}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
cat <<'HEAD'
; Export list of the host SDK DLL, tempohost.dll: the names of host/ that
; hostsdk/ defines, by their mangled names. The C++ runtime linked into the
; DLL stays private to it. Made by hostsdk/windows/make-def.sh; when a host
; SDK function is added, run it again (the Windows link names what is missing).
LIBRARY "tempohost.dll"
EXPORTS
HEAD
find "$build/hostsdk/CMakeFiles/tempohost.dir" -name '*.obj' | sort | while read -r object; do
    "$objdump" -h -t "$object" | awk '
        # Section headers: number, name. Symbol lines refer to them 1-based.
        /^ *[0-9]+ [.]/ { section[$1 + 1] = $2; next }
        /\(scl +2\)/ && !/\(sec +0\)/ {
            match($0, /\(sec +-?[0-9]+\)/); s = substr($0, RSTART + 5, RLENGTH - 6) + 0
            if (s <= 0 || index(section[s], "$") > 0) next
            name = $NF; sub(/^_/, "", name)
            if (name ~ /7hostsdk/) next
            print name (/\(ty +20\)/ ? "" : " DATA")
        }'
done | sort -u | sed 's/^/    /'
