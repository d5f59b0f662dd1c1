#!/usr/bin/env bash
# Instructions spent packing each benchmark input, GLYZ against gzip -9 (and any other
# packer named in PACKERS), counted by callgrind: the same count on every run, whatever
# else the machine does. Run after a build: bash bench/run_bench.sh [build folder]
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
others=${PACKERS:-"gzip -9"}
printf '%-22s %8s %8s %14s' input bytes packed GLYZ
IFS=';' read -ra other_list <<< "$others"
for o in "${other_list[@]}"; do printf ' %14s' "$o"; done
printf '\n'
for f in "${inputs[@]}"; do
  g=$(instructions "$glyz" "$f" "$work/out.glz")
  printf '%-22s %8d %8d %14d' "$(basename "$f")" "$(stat -c %s "$f")" "$(stat -c %s "$work/out.glz")" "$g"
  for o in "${other_list[@]}"; do
    read -ra cmd <<< "$o"
    printf ' %14d' "$(instructions "${cmd[@]}" -c "$f")"
  done
  printf '\n'
done
