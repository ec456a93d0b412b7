#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz and runs each for a
# bounded time under ASan and UBSan. A crash, leak, undefined behaviour, an
# out-of-memory (2 GB) or a hang (10 s) fails the run; the failing input is
# kept in build/fuzz/artifacts/<target>/.
#
#   fuzz/run.sh [--ci] [--time SECONDS] [--runs N] [--workers N] [TARGET...]
#
#   --ci          a short run for every submission: 20 s a target
#   --time S      seconds a target (default 60)
#   --runs N      also stop each worker after N executions
#   --workers N   N fuzzing processes a target, sharing one corpus
#   TARGET        config_render, gdi_glyphs, scene, resources, png_read (default: all built)
#
# Each target grows its corpus in build/fuzz/corpus/<target>/ from the seeds in
# fuzz/corpus/<target>/ and the regressions in fuzz/regressions/<target>/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

seconds=60
runs=-1
workers=1
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --ci) seconds=20 ;;
    --time)
        seconds=${2:?--time needs seconds}
        shift
        ;;
    --runs)
        runs=${2:?--runs needs a count}
        shift
        ;;
    --workers)
        workers=${2:?--workers needs a count}
        shift
        ;;
    -h | --help)
        sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    -*)
        echo "fuzz/run.sh: unknown option $1" >&2
        exit 2
        ;;
    *) targets+=("$1") ;;
    esac
    shift
done

build=$root/build/fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset fuzz >/dev/null
fi
cmake --build --preset fuzz

if [ ${#targets[@]} -eq 0 ]; then
    for program in "$build"/fuzz/fuzz_*; do
        [ -x "$program" ] && targets+=("${program##*/fuzz_}")
    done
fi

# The sanitizers' settings of the asan preset; fontconfig's one-off loss while
# parsing its configuration is the only leak forgiven.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/win32/lsan-suppressions.txt}

max_len_of() {
    case "$1" in
    config_render) echo 2048 ;;
    scene) echo 16384 ;;
    resources) echo 16384 ;;
    *) echo 1024 ;;
    esac
}

status=0
for target in "${targets[@]}"; do
    program="$build/fuzz/fuzz_$target"
    if [ ! -x "$program" ]; then
        echo "fuzz/run.sh: no target $target (built: $(ls "$build"/fuzz | sed -n 's/^fuzz_//p' | tr '\n' ' '))" >&2
        status=1
        continue
    fi
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    logs="$build/logs/$target"
    # Inputs that failed last time stay beside, until the next run of the target.
    if [ -n "$(ls -A "$artifacts" 2>/dev/null)" ]; then
        rm -rf "$artifacts.previous"
        mv "$artifacts" "$artifacts.previous"
    fi
    mkdir -p "$corpus" "$artifacts" "$logs"
    inputs=("$corpus")
    for extra in "$root"/fuzz/corpus/"$target" "$root"/fuzz/regressions/"$target"; do
        [ -d "$extra" ] && inputs+=("$extra")
    done
    options=(-max_total_time="$seconds" -runs="$runs" -rss_limit_mb=2048 -timeout=10
        -max_len="$(max_len_of "$target")" -artifact_prefix="$artifacts/"
        -print_final_stats=1 -close_fd_mask=2)
    if [ -f "$root/fuzz/dict/$target.dict" ]; then
        options+=(-dict="$root/fuzz/dict/$target.dict")
    fi
    echo "=== fuzz $target: ${seconds}s, $workers worker(s) ==="
    started=$SECONDS
    if [ "$workers" -gt 1 ]; then
        rm -f "$logs"/fuzz-*.log
        # Each job ends at the time limit or at its first failure.
        if ! (cd "$logs" && "$program" -jobs="$workers" -workers="$workers" "${options[@]}" \
            "${inputs[@]}" >/dev/null 2>&1); then
            status=1
        fi
        total=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs"/fuzz-*.log |
            awk '{ s += $1 } END { print s + 0 }')
        echo "$target: $total runs in $((SECONDS - started))s on $workers workers (logs in $logs)"
        if grep -l -E '^(==[0-9]+==ERROR|SUMMARY: |.*runtime error:|fuzz: broken promise)' \
            "$logs"/fuzz-*.log; then
            status=1
        fi
    else
        if ! "$program" "${options[@]}" "${inputs[@]}" 2>"$logs/fuzz.log"; then
            status=1
        fi
        grep -E '^(stat::number_of_executed_units|Done )' "$logs/fuzz.log" || true
    fi
    if [ -n "$(ls -A "$artifacts")" ]; then
        status=1
        echo "fuzz $target FAILED; inputs kept:" >&2
        ls "$artifacts" | sed "s|^|  $artifacts/|" >&2
        [ "$workers" -eq 1 ] && tail -n 60 "$logs/fuzz.log" >&2
    fi
done
if [ "$status" -ne 0 ]; then
    echo "fuzz: FAILED (replay an input: $build/fuzz/fuzz_<target> <file>)" >&2
fi
exit $status
