#!/usr/bin/env bash
# Instructions that each vbiosfont verb spends on the stdvga image of Debian's seabios package
# and on images of 255 blocks made to cost the search the most (bench/make_search_inputs.cpp),
# counted by callgrind, and each against the stdvga image's count. The goal: no image costs
# any verb more than 5 times what the stdvga image costs it; the script ends with status 1
# when one does. Run after a build: bash bench/run_search_bench.sh [build folder]
set -euo pipefail
build=${1:-build/default}
stdvga=/usr/share/seabios/vgabios-stdvga.bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vbiosfont=$(realpath "$build/vbios/vbiosfont/vbiosfont")
font="$build/samples/font8x16.bin"

"$build/bench/make_search_inputs" "$stdvga" "$work"
cp "$stdvga" "$work/stdvga.rom"
mkdir "$work/out"

instructions() {
  { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true; } |
    sed -n 's/.*refs: *\([0-9,]*\).*/\1/p' | tr -d ,
}

# Each verb as a user runs it; put and get with a table given by hand where none is found.
verb() {
  local v=$1 image=$2
  case $v in
    find) instructions "$vbiosfont" find "$image" ;;
    show) instructions "$vbiosfont" show "$image" "$work/out/out.png" ;;
    get) instructions "$vbiosfont" get --at 8x16=0x73C0 "$image" 16 "$work/out/out.psf" ;;
    put) instructions "$vbiosfont" put --at 8x16=0x73C0 "$image" "$work/out/out.rom" "$font" ;;
  esac
}

verbs=(find show get put)
declare -A base
printf '%-22s' image
for v in "${verbs[@]}"; do
  base[$v]=$(verb "$v" "$work/stdvga.rom")
  printf ' %14s %6s' "$v instr" ratio
done
printf '\n'
worst=0
images=("$work/stdvga.rom")
for image in "$work"/*.rom; do
  [ "$(basename "$image")" = stdvga.rom ] || images+=("$image")
done
for image in "${images[@]}"; do
  printf '%-22s' "$(basename "$image")"
  for v in "${verbs[@]}"; do
    n=$(verb "$v" "$image")
    ratio=$(awk -v n="$n" -v b="${base[$v]}" 'BEGIN { printf "%.2f", n / b }')
    printf ' %14d %6s' "$n" "$ratio"
    worst=$(awk -v r="$ratio" -v w="$worst" 'BEGIN { print (r > w) ? r : w }')
  done
  printf '\n'
done
echo "worst ratio: $worst (goal: at most 5)"
awk -v w="$worst" 'BEGIN { exit (w <= 5) ? 0 : 1 }'
