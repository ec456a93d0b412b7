#!/usr/bin/env bash
# Review movies: tempomark against ffmpeg's drawtext on the same plates, with
# the same codec settings, measured in one run. 48 frames of 1920x1080 16-bit
# PNG to H.264 (CRF 18, preset medium) and to ProRes 422 HQ; each command runs
# three times in turns and keeps its best. The goal: tempomark at most ffmpeg.
#   bench/movie/run.sh [TEMPOMARK] [WORK_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tempomark=${1:-$root/build/release/test-install/bin/tempomark}
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/tempomark-movie-bench-XXXXXX")}
font=$(fc-match -f '%{file}' 'Liberation Sans')
frames=48
if [ ! -x "$tempomark" ]; then
    echo "no tempomark at $tempomark: build and install first (cmake --install build/release" \
         "--prefix build/release/test-install), or pass its path" >&2
    exit 1
fi
tempomark=$(realpath "$tempomark")
mkdir -p "$work/plates" "$work/out"
cd "$work"
if [ ! -f "plates/$(printf %04d $frames).png" ]; then
    echo "making $frames plates in $work/plates" >&2
    for i in $(seq 1 $frames); do
        # A smooth plate with fine grain, different on every frame, as a camera's.
        oiiotool --pattern fill:topleft=0.1,0.15,0.3:topright=0.7,0.4,0.2:bottomleft=0.2,0.5,0.4:bottomright=0.9,0.8,0.6 1920x1080 3 \
            --noise:type=gaussian:mean=0:stddev=0.01:seed="$i" -d uint16 \
            -o "plates/$(printf %04d "$i").png" &
        [ $((i % 8)) -eq 0 ] && wait
    done
    wait
fi
# The same stamp on both sides: 48-pixel white time code on a dark box at 40,40.
"$tempomark" scene new stamp.json --force --rate 24 --frames 1-$frames --start 01:00:00:00 \
    --fps 24 --size 48 --position 40,40 --text-color '#FFFFFF' --back-color '#202020' \
    --box on --font Arial >/dev/null
drawtext="drawtext=fontfile=$font:timecode='01\:00\:00\:00':rate=24:fontsize=48:x=40:y=40"
drawtext+=":fontcolor=white:box=1:boxcolor=0x202020"
to709="scale=out_color_matrix=bt709:out_range=tv"

tempomark_h264() {
    "$tempomark" render stamp.json -q --overwrite -i plates/####.png -o out/t.mp4
}
ffmpeg_h264() {
    ffmpeg -nostdin -v error -y -framerate 24 -start_number 1 -i plates/%04d.png \
        -vf "$drawtext,$to709,format=yuv420p" -c:v libx264 -crf 18 -preset medium \
        -color_primaries bt709 -color_trc bt709 -colorspace bt709 -timecode 01:00:00:00 out/f.mp4
}
tempomark_prores() {
    "$tempomark" render stamp.json -q --overwrite -i plates/####.png -o out/t.mov
}
ffmpeg_prores() {
    ffmpeg -nostdin -v error -y -framerate 24 -start_number 1 -i plates/%04d.png \
        -vf "$drawtext,$to709,format=yuv422p10le" -c:v prores_ks -profile:v hq \
        -color_primaries bt709 -color_trc bt709 -colorspace bt709 -timecode 01:00:00:00 out/f.mov
}

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

best() { # best of three, in turns with its rival so both see the same machine
    printf '%s\n' "$@" | sort -g | head -1
}

status=0
for codec in h264 prores; do
    t=() f=()
    for _ in 1 2 3; do
        t+=("$(seconds "tempomark_$codec")")
        f+=("$(seconds "ffmpeg_$codec")")
    done
    tb=$(best "${t[@]}")
    fb=$(best "${f[@]}")
    ratio=$(awk -v a="$tb" -v b="$fb" 'BEGIN { printf "%.3f", a / b }')
    printf '%-7s tempomark %6.2f s  ffmpeg drawtext %6.2f s  ratio %.2f\n' "$codec" "$tb" "$fb" \
        "$ratio"
    if awk -v r="$ratio" 'BEGIN { exit !(r > 1) }'; then
        status=1
    fi
done
exit $status
