#!/usr/bin/env bash
# The instructions GLYZ.COM runs to pack the sample font and each 65520-byte benchmark
# input, counted exactly in QEMU's PC (-icount shift=0: the TSC counts instructions) on the
# tests' own DOS, from the program's first instruction to its exit; of them, those spent in
# the DOS calls (which a real DOS spends too, at its own cost); and what the program's own
# instructions take on a 4.77 MHz PC/XT at an average of 16 clocks an instruction of 8088
# code (3.35 us), a usual figure for compiled code on the 8088 with its 4-byte queue and
# 8-bit bus. Run after a build: bash bench/run_dos_bench.sh [build folder]
set -euo pipefail
build=${1:-build/default}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/make_bench_inputs" "$work"
# Two-valued random bytes: the longest chains of candidates that the search walks.
awk 'BEGIN { srand(7); for (i = 0; i < 65520; i++) printf "%c", (rand() < 0.5 ? "a" : "b") }' > "$work/binary.bin"
cp "$build/samples/font8x16.bin" "$work/font.bin"

printf '%-16s %8s %14s %14s %12s\n' input bytes instructions "in DOS calls" "XT seconds"
# DOS names: eight characters and three.
mv "$work/one_value.bin" "$work/onevalue.bin"
mv "$work/every_other.bin" "$work/everyoth.bin"
mv "$work/zero_runs.bin" "$work/zeroruns.bin"
for input in "$work"/font.bin "$work"/random.bin "$work"/onevalue.bin "$work"/everyoth.bin \
             "$work"/zeroruns.bin "$work"/binary.bin; do
  name=$(basename "$input" | tr a-z A-Z)
  read -r total service status < <("$build/dos/tests/dos_machine_run" "$build/dos/GLYZ.COM" "$input" "$name OUT.GLZ")
  own=$((total - service))
  printf '%-16s %8d %14d %14d %12s\n' "$(basename "$input")" "$(stat -c %s "$input")" "$total" "$service" \
    "$(awk -v n="$own" 'BEGIN { printf "%.1f", n * 16 / 4772727 }')"
  [ "$status" = 0 ] || [ "$status" = 7 ] || { echo "GLYZ.COM ended with status $status"; exit 1; }
done
