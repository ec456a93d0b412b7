#!/usr/bin/env bash
# The Windows build against the Linux build on the same work: the frames of
# the stamp cases, the metric sweep, or the dialogs' layouts.
#   compare.sh NATIVE_BUILD STAMPHOST_EXE TEMPOMARK_FLT OUT_DIR frames|metrics|dialogs
# Runs with WINEPREFIX and (for the dialogs) DISPLAY set; everything it
# writes goes to OUT_DIR/WHAT.
set -euo pipefail
native=$1
exe=$2
plugin=$3
what=$5
dir=$4/$what
native_host=$native/winhost/stamphost
native_plugin=$native/plugin/TEMPOMARK.FLT
compare=$native/winhost/stampcompare
for needed in "$native_host" "$native_plugin" "$compare"; do
    if [ ! -f "$needed" ]; then
        echo "The Linux build has no $needed: build the release preset first" \
             "(scripts/test.sh pe32 does both)." >&2
        exit 1
    fi
done
rm -rf "$dir"
mkdir -p "$dir"

case $what in
frames)
    "$native_host" render "$native_plugin" "$dir/linux"
    wine "$exe" render "$plugin" "$dir/windows"
    "$compare" frames "$dir/linux" "$dir/windows" "$dir/diff"
    ;;
metrics)
    "$native_host" metrics >"$dir/linux.txt"
    wine "$exe" metrics >"$dir/windows.txt"
    "$compare" metrics "$dir/linux.txt" "$dir/windows.txt"
    ;;
dialogs)
    "$native_host" dialogs "$native_plugin" >"$dir/linux.txt"
    wine "$exe" dialogs "$plugin" >"$dir/windows.txt"
    "$compare" dialogs "$dir/linux.txt" "$dir/windows.txt"
    # Each dialog as a person meets it: up on the screen until a key closes
    # it, Enter taking OK and Escape Cancel.
    for run in "about About_Tempomark Return 1" "setup Tempomark_Control Escape 0"; do
        read -r name title key result <<<"$run"
        wine "$exe" show "$name" "$plugin" >"$dir/$name.out" &
        shown=$!
        window=$(timeout 30 xdotool search --sync --name "^${title//_/ }\$" | head -1)
        import -window "$window" "$dir/$name.png"
        xdotool key --window "$window" "$key"
        wait "$shown"
        if ! grep -qx "$name ended with $result"$'\r\\?' "$dir/$name.out"; then
            echo "$name: $key did not end the dialog with $result: $(cat "$dir/$name.out")" >&2
            exit 1
        fi
        echo "$name: opened on the display ($dir/$name.png), $key ended it with $result"
    done
    ;;
*)
    echo "compare.sh: frames, metrics or dialogs, not $what" >&2
    exit 2
    ;;
esac
