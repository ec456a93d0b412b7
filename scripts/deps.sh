#!/usr/bin/env bash
# Installs the Debian packages listed in packages.txt that are missing.
# As root it runs apt-get itself; otherwise it prints the exact line to run and fails.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/packages.txt")
missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
# Packages of another architecture (wine32:i386) need it enabled before the
# package lists are fetched.
architectures=()
for p in "${missing[@]}"; do
    if [[ $p == *:* ]]; then
        arch=${p##*:}
        if ! dpkg --print-foreign-architectures | grep -qx "$arch" &&
            [[ " ${architectures[*]} " != *" $arch "* ]]; then
            architectures+=("$arch")
        fi
    fi
done
enable=""
for arch in "${architectures[@]}"; do
    enable+="dpkg --add-architecture $arch && "
done
line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "Tempomark needs these Debian packages. Run as root:" >&2
    echo "  ${enable}apt-get update && $line" >&2
    exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
for arch in "${architectures[@]}"; do
    dpkg --add-architecture "$arch"
done
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends ${missing[*]} >/dev/null
