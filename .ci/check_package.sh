#!/usr/bin/env bash
# Builds the Debian package and the tarball, has lintian check the package (any error or
# warning fails), unpacks it into a temporary folder and runs the programs found there on a
# sample, to prove the package is whole.
set -euo pipefail
build=${1:-build/default}
(cd "$build" && cpack -G "DEB;TGZ" >/dev/null 2>&1)
deb=$(ls "$build"/glyz-tools_*.deb)
# Root is warned against (on standard error), not refused; CI runs as root.
if ! findings=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1); then
  printf '%s\n' "$findings"
  echo "lintian: $deb has errors or warnings"
  exit 1
fi
echo "lintian: no error, no warning in $(basename "$deb")"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
echo "package contents:"
dpkg-deb -c "$deb" | awk '{print "  " $6}'
bin=$root/usr/bin
work=$root/work
mkdir "$work"

# Pack the sample font and, where the package has it, unpack it again.
cp "$build/samples/font8x16.bin" "$work/font.bin"
(cd "$work" && "$bin/GLYZ" font.bin font.glz >/dev/null)
if [ -x "$bin/GLYZOPT" ]; then
  (cd "$work" && "$bin/GLYZOPT" font.bin font.opt >/dev/null)
  [ "$(stat -c %s "$work/font.opt")" -le "$(stat -c %s "$work/font.glz")" ]
fi
if [ -x "$bin/UNGLYZ" ]; then
  (cd "$work" && "$bin/UNGLYZ" font.glz font.out >/dev/null && cmp font.bin font.out)
fi

# Grab a ROM from a saved memory image, then fix its checksum.
head -c $((0xC0000)) /dev/zero > "$work/memory.img"
{ printf '\x55\xAA\x02'; head -c $((2 * 512 - 3)) /dev/urandom; } >> "$work/memory.img"
(cd "$work" && ROMDUMP_MEM=memory.img "$bin/romdump")
[ "$(stat -c %s "$work/tqb.bin")" -eq 1024 ]
(cd "$work" && "$bin/dulp" tqb.bin >/dev/null)
sum=$(od -An -tu1 -v "$work/tqb.bin" | awk '{for (i = 1; i <= NF; i++) s += $i} END {print s % 256}')
[ "$sum" -eq 0 ]
# Make a font ROM of the sample font: whole blocks that sum to 0.
if [ -x "$bin/mkfontrom" ]; then
  (cd "$work" && "$bin/mkfontrom" font.bin font.rom >/dev/null)
  sum=$(od -An -tu1 -v "$work/font.rom" | awk '{for (i = 1; i <= NF; i++) s += $i} END {print s % 256}')
  [ "$sum" -eq 0 ] && [ $(($(stat -c %s "$work/font.rom") % 512)) -eq 0 ]
fi
# Put the sample font into QEMU's VGA BIOS: the image still sums to 0, and find finds the table.
if [ -x "$bin/vbiosfont" ]; then
  (cd "$work" && "$bin/vbiosfont" put /usr/share/seabios/vgabios-stdvga.bin vga.rom font.bin >/dev/null)
  sum=$(od -An -tu1 -v "$work/vga.rom" | awk '{for (i = 1; i <= NF; i++) s += $i} END {print s % 256}')
  [ "$sum" -eq 0 ] && "$bin/vbiosfont" find "$work/vga.rom" | grep -q '^8x16 at 0x73C0: '
fi
for page in "$root"/usr/share/man/man1/*.1*; do
  [ -e "$page" ] || continue
  zcat -f "$page" | preconv | groff -k -T utf8 -man -ww -z
done
echo "package runs: $(ls "$bin" | tr '\n' ' ')from the unpacked package worked on a sample"
