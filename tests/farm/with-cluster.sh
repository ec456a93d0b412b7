#!/usr/bin/env bash
# Runs a command against a one-node Slurm cluster of its own, started in a
# fresh folder and stopped afterwards whatever the command did:
#
#   tests/farm/with-cluster.sh COMMAND [ARGS...]
#
# The command finds the cluster through SLURM_CONF. Exits 77 (skipped) where
# the cluster cannot run (not root), else with the command's exit code.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Short: munge's socket path lives in it.
dir=$(mktemp -d /tmp/tempomark-slurm-XXXXXX)
now() { date +%s.%N; }
finish() {
    local t0
    t0=$(now)
    "$here/slurm-cluster.sh" stop "$dir"
    echo "with-cluster: cluster stopped in $(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }') s"
    rm -rf "$dir"
}
trap finish EXIT
t0=$(now)
"$here/slurm-cluster.sh" start "$dir" >/dev/null
code=$?
if [ "$code" -ne 0 ]; then
    exit "$code"
fi
echo "with-cluster: cluster started in $(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }') s"
export SLURM_CONF="$dir/slurm.conf"
"$@"
