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
# Real console fonts, where the kbd package is installed: the first 256 glyphs of 16 rows.
for psf in /usr/share/consolefonts/default8x16.psfu.gz /usr/share/consolefonts/cp866-8x16.psf.gz; do
  [ -f "$psf" ] || continue
  name=$(basename "$psf" | sed 's/\.psfu\?\.gz$//')
  zcat "$psf" | tail -c +5 | head -c 4096 > "$work/$name.font"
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
