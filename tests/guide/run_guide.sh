#!/usr/bin/env bash
# Runs every command of the README's worked session, in order, in a fresh folder, so the
# guide cannot go stale. Lines of the session that begin with "$ " or, for a root shell, "# "
# (indented) are commands; both run as the test's own user. The indented lines right after a
# command are what it prints, and the command must print exactly those (a command shown alone
# prints nothing), blank lines aside and as a UTF-8 terminal shows them: the text after a
# line's last carriage return (the packers' progress line), and the packers' code page 866,
# which they write where standard output is no terminal, in UTF-8. Reading /dev/mem needs root and a
# real PC, so the commands read an emulated memory instead: a file with a video BIOS at offset
# 0xC0000, put where they say /dev/mem and given to romdump through ROMDUMP_MEM (a command that
# sets ROMDUMP_MEM itself keeps its own). The video BIOS there is QEMU's, as its init leaves its
# shadow copy: the flag that says the init has run set, the checksum byte at offset 6 made
# right again.
# usage: run_guide.sh <README.md> <build folder>
set -euo pipefail
readme=$1
build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The emulated memory: the shadow copy at 0xC0000 (the flag is the dword at 99D0h of this
# image), then the rest of the first megabyte.
vga=/usr/share/seabios/vgabios-stdvga.bin
shadow=$work/shadow
cp "$vga" "$shadow"
printf '\001' | dd of="$shadow" bs=1 seek=$((0x99D0)) conv=notrunc status=none
checksum=$(od -An -tu1 -j6 -N1 "$shadow" | tr -d ' ')
printf "\\$(printf '%03o' $(((checksum + 255) % 256)))" | dd of="$shadow" bs=1 seek=6 conv=notrunc status=none
memory=$work/mem
{
  head -c $((0xC0000)) /dev/zero
  cat "$shadow"
  head -c $((0x100000 - 0xC0000 - $(stat -c %s "$shadow"))) /dev/zero
} > "$memory"
cp "$build/samples/font8x16.bin" "$work/font8x16.bin"
export PATH="$build/packer:$build/romdump:$build/romsum:$build/romchip:$build/vbios/mkfontrom:$build/vbios/vbiosfont:$PATH"
export ROMDUMP_MEM=$memory

session=$(sed -n '/<!-- worked session -->/,/<!-- end of worked session -->/p' "$readme")
# Each command on a line of its own in $work/commands, its shown output in $work/expected.N.
mkdir "$work/expected"
count=0
in_output=false
while IFS= read -r line; do
  if [[ $line =~ ^\ {4}[\$\#]\ (.*) ]]; then
    count=$((count + 1))
    printf '%s\n' "${BASH_REMATCH[1]}" >> "$work/commands"
    : > "$work/expected/$count"
    in_output=true
  elif $in_output && [[ $line =~ ^\ {4}(.*) ]]; then
    printf '%s\n' "${BASH_REMATCH[1]}" >> "$work/expected/$count"
  else
    in_output=false
  fi
done <<< "$session"
[ "$count" -gt 0 ] || { echo "no worked session found in $readme"; exit 1; }

# What a UTF-8 terminal shows of a command's output, blank lines left out.
shown() {
  if ! iconv -f UTF-8 -t UTF-8 "$1" > /dev/null 2>&1; then
    iconv -f CP866 -t UTF-8 "$1"
  else
    cat "$1"
  fi | sed 's/.*\r//' | grep -v '^ *$' || true
}

n=0
cd "$work"
while IFS= read -r line; do
  run=${line//\/dev\/mem/$memory}
  n=$((n + 1))
  echo "\$ $line"
  if ! bash -e -o pipefail -c "$run" > "$work/.out" 2>&1; then
    cat "$work/.out"
    echo "FAILED: $line"
    exit 1
  fi
  if ! diff -u <(grep -v '^ *$' "$work/expected/$n" || true) <(shown "$work/.out") > "$work/.diff"; then
    cat "$work/.diff"
    echo "FAILED: the output of $line is not the one the README shows (- README, + the command)"
    exit 1
  fi
done < "$work/commands"
echo "$count commands of the worked session ran and printed what it shows"
