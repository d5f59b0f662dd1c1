#!/usr/bin/env bash
# A developer's tool, not run by .ci/run: proves that .ci/run passes on a truly fresh Debian 12.
# A minimal system (debootstrap's minbase, nothing else installed) is unpacked from a pristine
# tarball, gets a fresh clone of this branch's last commit, and runs `bash .ci/run` as root
# with CI=true, with /proc, /dev and /dev/pts (where the host has it) mounted. Then the
# README's install line is run on the package that .ci/run built, and the programs are called.
# Needs root, debootstrap (for the first run) and Debian's archive.
# usage: fresh_debian_check.sh [pristine tarball] [folder to run in]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
pristine=${1:-/work/bookworm-minbase.tar}
root=${2:-/work/bookworm-minbase-run}
mirror=${MIRROR:-http://deb.debian.org/debian}
branch=$(git -C "$repo" rev-parse --abbrev-ref HEAD)

mounted_below() {
  awk -v root="$root" '$2 == root || index($2, root "/") == 1 { found = 1 } END { exit !found }' /proc/mounts
}
release_mounts() {
  for m in dev/pts dev proc; do
    if mountpoint -q "$root/$m"; then umount "$root/$m"; fi
  done
}

# The pristine system, made once and kept so later runs start from the same bytes.
if [ ! -f "$pristine" ]; then
  base=${pristine%.tar}
  debootstrap --variant=minbase bookworm "$base" "$mirror"
  tar -C "$base" --numeric-owner -cpf "$pristine" .
fi

# Never remove a tree that still has the host's /dev mounted inside it.
release_mounts
if mounted_below; then
  echo "something is still mounted below $root; not touching it"
  exit 1
fi
rm -rf "$root"
mkdir -p "$root"
tar -C "$root" --numeric-owner -xpf "$pristine"
trap release_mounts EXIT
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --no-hardlinks --branch "$branch" "$repo" "$root/src/glyz-tools"
echo "fresh clone of $branch at $(git -C "$root/src/glyz-tools" log --oneline -1)"

mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
if [ -d /dev/pts ] && mountpoint -q /dev/pts; then
  mount --bind /dev/pts "$root/dev/pts"
fi

start=$(date +%s)
status=0
# An hour is far more than a run takes; a hang ends there instead of stalling.
timeout 3600 chroot "$root" /usr/bin/env -i HOME=/root CI=true TERM=dumb \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c 'cd /src/glyz-tools && bash .ci/run' > "$root/ci-run.log" 2>&1 || status=$?
seconds=$(($(date +%s) - start))
tail -n 15 "$root/ci-run.log"
echo "bash .ci/run in a fresh Debian 12: status $status after ${seconds}s (log: $root/ci-run.log)"
[ "$status" -eq 0 ] || exit "$status"

# The README's install line, in the folder where the package was built.
timeout 600 chroot "$root" /usr/bin/env -i HOME=/root DEBIAN_FRONTEND=noninteractive \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c 'cd /src/glyz-tools/build/default && apt install -y -q ./glyz-tools_1.0.0_amd64.deb >/dev/null 2>&1 &&
           GLYZ --version && GLYZOPT --version && UNGLYZ --version && dulp --version && romdump --version && mkfontrom --version && vbiosfont --version && romchip --version &&
           ls /usr/share/man/man1/GLYZ.1.gz /usr/share/doc/glyz-tools/copyright'
echo "apt install ./glyz-tools_1.0.0_amd64.deb: installed, and the programs run"
