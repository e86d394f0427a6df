#!/usr/bin/env bash
# Makes the manual page of zedrin from its own help texts, the program's and each command's, so
# that the page says what the program says. Usage: make-zedrin-man.sh ZEDRIN OUT.1
set -euo pipefail
zedrin=$1
out=$2
include=$(mktemp)
trap 'rm -f "$include"' EXIT

# roff reads a backslash as an escape, and a line that starts with a dot or an apostrophe as a request.
asRoff() { sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"; }

{
  echo "[COMMANDS]"
  # Every command that zedrin --help lists, in its order.
  for command in $("$zedrin" --help | sed -n '/^Commands:$/,/^$/s/^  \([a-z]\+\) .*/\1/p'); do
    echo ".SS $command"
    # From the left margin: the help keeps within 80 columns, and so does the page then.
    echo ".nf"
    echo ".in 0"
    "$zedrin" "$command" --help | asRoff
    echo ".fi"
  done
  echo "[SEE ALSO]"
  echo ".BR zedrin-codec (1),"
  echo "the window."
} >"$include"

help2man --no-info --section 1 --name "decompress and compress packed tile streams" \
  --version-string 1.2.0.0 --include "$include" --output "$out" "$zedrin"
