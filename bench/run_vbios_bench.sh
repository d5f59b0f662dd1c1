#!/usr/bin/env bash
# Size and clocks per unpacked byte of the two unpack routines, for the 8086 and the 8088,
# on the sample font, every 8x16 console font of console-setup-linux and the 65520-byte
# shapes whose streams fit in a segment, each packed by GLYZOPT's parser. Files named after
# the build folder (a whole video BIOS image of up to 65520 bytes, say) are packed and timed
# too, with the clocks of their whole unpack. Run after a build:
# bash bench/run_vbios_bench.sh [build folder [file...]]
set -euo pipefail
build=${1:-build/default}
shift || true

fonts=(--font "$build/samples/font8x16.bin")
# The 8x16 fonts among the console fonts named for a height of 16 (the others are 16 wide):
# a PSF1 font is 8 wide and its byte 3 is the height; a PSF2 header has the height at offset
# 24 and the width at 28. The reader in the benchmark checks each font whole.
header() {
  # The first 32 bytes; gzip stops early on a closed pipe, which is no failure here.
  { gzip -dc "$1" 2>/dev/null || true; } | od -An -tu1 -N32 | tr -s ' \n' ' '
}
count=0
for psf in /usr/share/consolefonts/*16.psf.gz; do
  [ -f "$psf" ] || continue
  read -r -a h <<< "$(header "$psf")"
  if [ "${#h[@]}" -ge 4 ] && [ "${h[0]}" = 54 ] && [ "${h[1]}" = 4 ]; then
    shape=8x${h[3]}
  elif [ "${#h[@]}" -ge 32 ] && [ "${h[0]} ${h[1]} ${h[2]} ${h[3]}" = "114 181 74 134" ]; then
    shape=$((h[28] | h[29] << 8))x$((h[24] | h[25] << 8))
  else
    shape=unknown
  fi
  [ "$shape" = 8x16 ] || continue
  fonts+=(--font "$psf")
  count=$((count + 1))
done
if [ "$count" -eq 0 ]; then
  echo "no 8x16 fonts in /usr/share/consolefonts (Debian package console-setup-linux)"
  exit 1
fi
"$build/bench/vbios_bench" "$build/vbios/unpack_small.bin" "$build/vbios/unpack_fast.bin" "${fonts[@]}" "$@"
