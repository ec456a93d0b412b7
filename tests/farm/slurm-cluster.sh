#!/usr/bin/env bash
# A one-node Slurm cluster of this machine, kept whole in one folder:
#
#   tests/farm/slurm-cluster.sh start DIR   # prints: export SLURM_CONF=DIR/slurm.conf
#   tests/farm/slurm-cluster.sh stop DIR
#
# DIR holds slurm.conf, a munge key, the daemons' state, spool, logs, sockets
# and process ids. Ports and sockets belong to the folder, so clusters in two
# folders run side by side; stop ends only this folder's daemons, by the
# process ids it recorded. Needs root (the daemons run as root); as another
# user it exits 77, which the tests report as skipped.
set -euo pipefail

usage() {
    echo "usage: $0 start|stop DIR" >&2
    exit 2
}
[ $# -eq 2 ] || usage
action=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)

# Ends one recorded daemon: TERM, then KILL after a while; only if the id
# still names the program we started.
stop_pid() {
    local file=$1 name=$2 pid
    [ -s "$file" ] || return 0
    pid=$(cat "$file")
    if [ -n "$pid" ] && [ -r "/proc/$pid/comm" ] && [ "$(cat "/proc/$pid/comm")" = "$name" ]; then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 100); do
            [ -d "/proc/$pid" ] || break
            sleep 0.05
        done
        if [ -d "/proc/$pid" ]; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    rm -f "$file"
}

# The three end side by side: each takes a second or two to shut down.
stop() {
    stop_pid "$dir/run/slurmd.pid" slurmd &
    stop_pid "$dir/run/slurmctld.pid" slurmctld &
    stop_pid "$dir/run/munged.pid" munged &
    wait
}

if [ "$action" = stop ]; then
    stop
    exit 0
fi
[ "$action" = start ] || usage

if [ "$(id -u)" -ne 0 ]; then
    echo "$0: the test cluster's daemons run as root; skipped for $(id -un)" >&2
    exit 77
fi
for tool in munged slurmctld slurmd sinfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "$0: $tool is not installed (scripts/deps.sh installs slurm-wlm and munge)" >&2
        exit 1
    fi
done

# Two free ports on loopback: something answering on one means it is taken.
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
pick_port() {
    local p
    for _ in $(seq 200); do
        p=$((20000 + RANDOM % 20000))
        if port_free "$p" && [ "$p" != "${1:-}" ]; then
            echo "$p"
            return 0
        fi
    done
    echo "$0: no free port found" >&2
    return 1
}

mkdir -p "$dir/state" "$dir/spool" "$dir/log" "$dir/run" "$dir/munge"
chmod 0700 "$dir/munge" "$dir/run"
ctld_port=$(pick_port)
slurmd_port=$(pick_port "$ctld_port")
host=$(hostname -s)
node="tmk$$"
cpus=$(nproc)
memory=$(awk '/^MemTotal:/ { printf "%d", $2 / 1024 * 0.9 }' /proc/meminfo)
socket="$dir/munge/munge.socket"

dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
chmod 0400 "$dir/munge/munge.key"

cat >"$dir/slurm.conf" <<EOF
# A one-node test cluster written by $0.
ClusterName=tmk$$
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmdPidFile=$dir/run/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
SchedulerParameters=batch_sched_delay=0
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
MpiDefault=none
ReturnToService=2
KillWait=5
MinJobAge=300
SlurmctldTimeout=30
SlurmdTimeout=30
NodeName=$node NodeHostname=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF

trap 'stop' ERR
munged --socket="$socket" --key-file="$dir/munge/munge.key" --pid-file="$dir/run/munged.pid" \
    --log-file="$dir/log/munged.log" --seed-file="$dir/munge/munged.seed" --force
export SLURM_CONF="$dir/slurm.conf"
# Daemons started afresh: -c forgets any state of an earlier run in this folder.
slurmctld -c -f "$SLURM_CONF"
slurmd -c -f "$SLURM_CONF" -N "$node"

# Ready once the node is idle and takes work.
for _ in $(seq 600); do
    state=$(sinfo -h -n "$node" -o %T 2>/dev/null || true)
    if [ "$state" = idle ]; then
        echo "export SLURM_CONF=$SLURM_CONF"
        exit 0
    fi
    sleep 0.1
done
echo "$0: the node did not become idle within 60 s (state: ${state:-unknown}); logs in $dir/log" >&2
tail -n 20 "$dir/log/slurmctld.log" "$dir/log/slurmd.log" >&2 || true
stop
exit 1
