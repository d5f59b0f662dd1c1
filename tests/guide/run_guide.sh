#!/usr/bin/env bash
# Runs every command of the README's worked session, in order, in a fresh folder, so the
# guide cannot go stale. Lines of the session that begin with "$ " or, for a root shell, "# "
# (indented) are commands; both run as the test's own user. Reading /dev/mem needs root and a
# real PC, so the commands read an emulated memory instead: a file with a video BIOS at offset
# 0xC0000, put where they say /dev/mem and given to romdump through ROMDUMP_MEM (a command that
# sets ROMDUMP_MEM itself keeps its own). The video BIOS there is QEMU's, as its init leaves its
# shadow copy: the flag that says the init has run set, the checksum byte at offset 6 made
# right again.
# usage: run_guide.sh <README.md> <build folder>
set -euo pipefail
readme=$1
build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The emulated memory: the shadow copy at 0xC0000 (the flag is the dword at 99D0h of this
# image), then the rest of the first megabyte.
vga=/usr/share/seabios/vgabios-stdvga.bin
shadow=$work/shadow
cp "$vga" "$shadow"
printf '\001' | dd of="$shadow" bs=1 seek=$((0x99D0)) conv=notrunc status=none
checksum=$(od -An -tu1 -j6 -N1 "$shadow" | tr -d ' ')
printf "\\$(printf '%03o' $(((checksum + 255) % 256)))" | dd of="$shadow" bs=1 seek=6 conv=notrunc status=none
memory=$work/mem
{
  head -c $((0xC0000)) /dev/zero
  cat "$shadow"
  head -c $((0x100000 - 0xC0000 - $(stat -c %s "$shadow"))) /dev/zero
} > "$memory"
cp "$build/samples/font8x16.bin" "$work/font8x16.bin"
export PATH="$build/packer:$build/romdump:$build/romsum:$build/romchip:$build/vbios/mkfontrom:$build/vbios/vbiosfont:$PATH"
export ROMDUMP_MEM=$memory

commands=$(sed -n '/<!-- worked session -->/,/<!-- end of worked session -->/p' "$readme" |
           sed -n 's/^ *[$#] //p')
[ -n "$commands" ] || { echo "no worked session found in $readme"; exit 1; }
count=0
cd "$work"
while IFS= read -r line; do
  run=${line//\/dev\/mem/$memory}
  count=$((count + 1))
  echo "\$ $line"
  if ! bash -e -o pipefail -c "$run" > "$work/.out" 2>&1; then
    cat "$work/.out"
    echo "FAILED: $line"
    exit 1
  fi
done <<< "$commands"
echo "$count commands of the worked session ran"
