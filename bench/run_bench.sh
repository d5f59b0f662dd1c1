#!/usr/bin/env bash
# Instructions spent packing each benchmark input, GLYZ and GLYZOPT against gzip -9 and
# xz -9e (or the packers named in PACKERS), counted by callgrind: the same count on every
# run, whatever else the machine does. Also the two packed sizes. Run after a build:
# bash bench/run_bench.sh [build folder]
set -euo pipefail
build=${1:-build/default}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/make_bench_inputs" "$work"
inputs=("$work"/*.bin)
[ -f "$build/samples/font8x16.bin" ] && inputs=("$build/samples/font8x16.bin" "${inputs[@]}")
# Real 8x16 console fonts, where Debian's console-data or console-cyrillic is installed:
# the glyph data of the first 256 glyphs (4096 bytes) after the PSF header.
for psf in /usr/share/consolefonts/alt-8x16.psf.gz /usr/share/consolefonts/default8x16.psfu.gz \
           /usr/share/console-cyrillic/866_8x16.psf; do
  [ -f "$psf" ] || continue
  name=$(basename "$psf" | sed 's/\.psfu\?\(\.gz\)\?$//')
  zcat -f "$psf" > "$work/$name.psf"
  magic=$(od -An -tx1 -N2 "$work/$name.psf" | tr -d ' ')
  case "$magic" in
    3604) header=4 ;;                                                     # PSF1
    72b5) header=$(od -An -tu4 -j8 -N4 "$work/$name.psf" | tr -d ' ') ;;  # PSF2
    *) continue ;;
  esac
  tail -c +$((header + 1)) "$work/$name.psf" | head -c 4096 > "$work/$name.font"
  inputs+=("$work/$name.font")
done

instructions() {
  { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true; } |
    sed -n 's/.*refs: *\([0-9,]*\).*/\1/p' | tr -d ,
}

glyz=$(realpath "$build/packer/GLYZ")
glyzopt=$(realpath "$build/packer/GLYZOPT")
others=${PACKERS:-"gzip -9;xz -9e"}
printf '%-22s %8s %8s %8s %14s %14s' input bytes GLYZ GLYZOPT "GLYZ instr" "GLYZOPT instr"
IFS=';' read -ra other_list <<< "$others"
for o in "${other_list[@]}"; do printf ' %14s' "$o"; done
printf '\n'
for f in "${inputs[@]}"; do
  g=$(instructions "$glyz" "$f" "$work/out.glz")
  o=$(instructions "$glyzopt" "$f" "$work/out.opt")
  printf '%-22s %8d %8d %8d %14d %14d' "$(basename "$f")" "$(stat -c %s "$f")" \
    "$(stat -c %s "$work/out.glz")" "$(stat -c %s "$work/out.opt")" "$g" "$o"
  for other in "${other_list[@]}"; do
    read -ra cmd <<< "$other"
    printf ' %14d' "$(instructions "${cmd[@]}" -c "$f")"
  done
  printf '\n'
done
