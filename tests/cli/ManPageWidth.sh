#!/usr/bin/env bash
# The manual page that the package makes from zedrin's help fits 80 columns and has every command's
# help. Skipped (77) without help2man or man.
#   ManPageWidth.sh MAKE-ZEDRIN-MAN ZEDRIN
set -euo pipefail
make_man=$1
zedrin=$2
for tool in help2man man col; do
  command -v "$tool" >/dev/null || {
    echo "no $tool here: skipped"
    exit 77
  }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$make_man" "$zedrin" "$dir/zedrin.1"
MANWIDTH=80 man -l "$dir/zedrin.1" 2>/dev/null | col -bx >"$dir/page.txt"
status=0
if awk 'length($0) > 80 { print "over 80 columns: " $0; wide = 1 } END { exit !wide }' "$dir/page.txt"; then
  status=1
fi
for command in $("$zedrin" --help | sed -n '/^Commands:$/,/^$/s/^  \([a-z]\+\) .*/\1/p'); do
  grep -q "^Usage: zedrin $command " "$dir/page.txt" || {
    echo "the page lacks the help of $command"
    status=1
  }
done
exit $status
