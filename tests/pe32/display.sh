#!/usr/bin/env bash
# The private X display of the Windows build's tests. Every Wine process of a
# test run uses it: the first one to start makes Wine's desktop, and a desktop
# made without a display could show no window to the processes after it.
#   display.sh start DIR    starts Xvfb; DIR/display holds its number
#   display.sh stop DIR     stops it by its process id
#   display.sh run DIR COMMAND...   runs COMMAND on it
set -euo pipefail
what=$1
dir=$2
shift 2
case $what in
start)
    mkdir -p "$dir"
    rm -f "$dir/display"
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" \
        >"$dir/xvfb.log" 2>&1 </dev/null &
    echo $! >"$dir/xvfb.pid"
    for _ in $(seq 200); do
        [ -s "$dir/display" ] && exit 0
        sleep 0.05
    done
    echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
    exit 1
    ;;
stop)
    if [ -f "$dir/xvfb.pid" ]; then
        kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
        rm -f "$dir/xvfb.pid"
    fi
    ;;
run)
    DISPLAY=":$(tr -d '\n' <"$dir/display")"
    export DISPLAY
    exec "$@"
    ;;
*)
    echo "display.sh: start, stop or run, not $what" >&2
    exit 2
    ;;
esac
