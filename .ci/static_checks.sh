#!/usr/bin/env bash
# Static checks over the project's sources: clang-tidy (the checks in .clang-tidy), cppcheck,
# and clang-format (.clang-format). Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."

rm -rf build/lint
cmake --preset lint >/dev/null
# Sources made by the build (the ROMs' init codes as arrays) must exist to be read.
cmake --build build/lint --target font_rom_init_code packed_init_code pc_facts_header >/dev/null
# The project's sources, found without git (a fresh machine may have none): every file of the
# tree but those in build folders and hidden folders such as .git.
list_sources() {
  find . \( -path ./build -o -path './.*' \) -prune -o -type f \( "$@" \) -print | sed 's|^\./||' | sort
}
sources=$(list_sources -name '*.cpp' | grep -v '^fuzz/')
jobs=$(nproc)

echo "clang-tidy"
# shellcheck disable=SC2086
printf '%s\n' $sources | xargs -P "$jobs" -n 1 clang-tidy -p build/lint --quiet 2>/dev/null
# The fuzz targets need clang's fuzzer flags to build; their code is checked on its own.
for f in fuzz/*.cpp; do
  clang-tidy --quiet "$f" -- -std=c++20 -Ipacker -Ipacker/lib -Itests/support -Ipacker/tests -Ivbios/tests \
    -Isamples -Icommon -Ivbios/vbiosfont -Ivbios/vbiosfont/pack -Ivbios/fontfile -Ivbios/fontfile/tests \
    -DGLYZ_UNPACK_SMALL_BIN='"unpack_small.bin"' -DGLYZ_UNPACK_FAST_BIN='"unpack_fast.bin"' 2>/dev/null
done

echo "cppcheck"
cppcheck --project=build/lint/compile_commands.json --library=googletest \
  --enable=warning,performance,portability --inline-suppr --quiet --error-exitcode=1

echo "clang-format"
list_sources -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror

echo "static checks: clean"
