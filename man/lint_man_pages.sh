#!/bin/sh
# Lints every manual page beside this script with groff and mandoc; any message fails.
# Exits 77 (skipped) when a tool is missing.
dir=$(dirname "$0")
for tool in groff preconv mandoc; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed: manual pages not linted"
        exit 77
    fi
done
status=0
found=0
for page in "$dir"/*.1; do
    [ -f "$page" ] || continue
    found=1
    # The pages are UTF-8 (Russian messages): -k passes them through preconv, and the utf8
    # device has the Cyrillic glyphs, as man(1) sets groff up for them.
    groff_out=$(groff -k -T utf8 -man -ww -z "$page" 2>&1)
    groff_status=$?
    mandoc_out=$(mandoc -T lint -W warning "$page" 2>&1)
    mandoc_status=$?
    if [ -n "$groff_out" ] || [ "$groff_status" -ne 0 ]; then
        printf '%s\n' "$groff_out"
        echo "$page: groff status $groff_status"
        status=1
    fi
    if [ -n "$mandoc_out" ] || [ "$mandoc_status" -ne 0 ]; then
        printf '%s\n' "$mandoc_out"
        echo "$page: mandoc status $mandoc_status"
        status=1
    fi
    # mandoc counts these as style only; the pages keep them out all the same.
    if grep -n '[[:space:]]$' "$page"; then
        echo "$page: whitespace at the end of a line"
        status=1
    fi
    if grep -n '^$' "$page"; then
        echo "$page: empty line (use .PP)"
        status=1
    fi
done
if [ "$found" -eq 0 ]; then
    echo "no manual pages in $dir"
    exit 1
fi
exit "$status"
