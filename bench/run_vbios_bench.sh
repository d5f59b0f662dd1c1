#!/usr/bin/env bash
# Size, instructions and estimated 8086 clocks per unpacked byte of the two unpack routines,
# on the sample font, three 8x16 console fonts from console-setup-linux and the 65520-byte
# shapes whose streams fit in a segment. Run after a build:
# bash bench/run_vbios_bench.sh [build folder]
set -euo pipefail
build=${1:-build/default}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fonts=("$build/samples/font8x16.bin")
# The glyph data of the first 256 glyphs (4096 bytes) after the 4-byte PSF1 header.
for name in Lat15-VGA16 Lat15-Fixed16 Lat15-Terminus16; do
  psf=/usr/share/consolefonts/$name.psf.gz
  if [ ! -f "$psf" ]; then
    echo "missing $psf (Debian package console-setup-linux)"
    exit 1
  fi
  zcat "$psf" > "$work/$name.psf"
  [ "$(od -An -tx1 -N2 "$work/$name.psf" | tr -d ' ')" = 3604 ] || { echo "$name: not PSF1"; exit 1; }
  dd if="$work/$name.psf" of="$work/$name.font" bs=1 skip=4 count=4096 status=none
  fonts+=("$work/$name.font")
done
"$build/bench/vbios_bench" "$build/vbios/unpack_small.bin" "$build/vbios/unpack_fast.bin" "${fonts[@]}"
