#!/usr/bin/env bash
# Runs each fuzz target for a bounded time, starting from the seed corpus kept in
# fuzz/corpus/. A crash, a sanitizer report or a failed check ends the script with a
# non-zero status; the input that did it is left in <build>/artifacts/.
# After `cmake --workflow --preset fuzz`:  bash fuzz/run_fuzzers.sh [seconds each] [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build/fuzz}
mkdir -p "$build/artifacts"

# target, longest input, seed corpus
targets=(
  "unpack_fuzzer 131072 unpack"        # a packed file as UNGLYZ reads it
  "round_trip_fuzzer 65520 round_trip" # the largest input the packers take
  "unpack_routines_fuzzer 65520 round_trip" # the same inputs through the 8086 routines
  "vbios_font_fuzzer 131072 vbios_font"     # a video BIOS image as vbiosfont searches it
  "vbios_pack_fuzzer 16384 vbios_font"      # a video BIOS packed and unpacked, and unpack on any file
  "chip_dump_fuzzer 262144 chip_dump"       # a file read from a ROM chip as romchip reads it
  "font_reader_fuzzer 65536 font_reader"    # a code page file, a PNG sheet, a BDF, PCF, FNT or TrueType font
)
passed=0
failed=0
for t in "${targets[@]}"; do
  read -r target max_len seeds <<< "$t"
  # What the run finds goes to the build folder; the kept corpus is not touched.
  work="$build/corpus/$target"
  log="$build/$target.log"
  mkdir -p "$work"
  echo "== $target: ${seconds}s from fuzz/corpus/$seeds"
  if "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=30 \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$work" "fuzz/corpus/$seeds" > "$log" 2>&1; then
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb|Done)' "$log" || true
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "$target FAILED; the end of $log:"
    tail -n 80 "$log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
