#!/usr/bin/env bash
# Puts Debian's current amd64 kernel image at DIR/vmlinuz for the tests that boot Linux in QEMU,
# without installing it: the package that linux-image-amd64 depends on is downloaded and only
# its /boot/vmlinuz-* is taken out. A kernel already there is kept.
set -euo pipefail
dir=${1:?usage: fetch_guest_kernel.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
if [ -s "$dir/vmlinuz" ]; then
  exit 0
fi

kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null |
    awk '$1 == "Depends:" && $2 ~ /^linux-image-/ { print $2; exit }'
}
package=$(kernel_package)
if [ -z "$package" ] && [ "$(id -u)" = 0 ]; then
  apt-get update -q >/dev/null
  package=$(kernel_package)
fi
if [ -z "$package" ]; then
  echo "fetch_guest_kernel.sh: linux-image-amd64 names no kernel package (apt-get update first?)"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt downloads as its own user, which must be able to write there.
chmod 777 "$work"
(cd "$work" && apt-get download -q "$package")
dpkg-deb --fsys-tarfile "$work"/*.deb | tar -x -C "$work" --wildcards './boot/vmlinuz-*'
images=("$work"/boot/vmlinuz-*)
cp "${images[0]}" "$dir/vmlinuz.part"
mv "$dir/vmlinuz.part" "$dir/vmlinuz"
echo "$package" >"$dir/package"
