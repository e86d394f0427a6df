#!/usr/bin/env bash
# zedrin.exe under wine on files and folders named in Cyrillic, CJK and accented letters, against
# the Linux zedrin on the same names: every subcommand reads and writes them, and the two give the
# same exit status, the same bytes on standard output and in every file, and name the files alike
# in their messages (the system's reason, which differs, cut off). Then the report in a console:
# run on a terminal, zedrin.exe shows it as the Russian text that it is.
# Usage: FileNames.sh LINUX-ZEDRIN ZEDRIN.EXE WINE-RUN...
set -uo pipefail
linux=$(realpath -m "$1")
exe=$(realpath -m "$2")
shift 2
wine_run=("$(realpath -m "$1")" "${@:2}")
# wine hands the programs their arguments as the locale encodes them.
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs="$work/inputs"
mkdir -p "$inputs/Игры/日本語" "$inputs/Sortie é"
# A one-tile stream at $1A2B, and two checkerboard tiles.
{ head -c 6699 /dev/zero; printf '\001\000\017\340'; head -c 100 /dev/zero; } >"$inputs/Игры/моя игра.nes"
printf '\x55\xaa\x55\xaa\x55\xaa\x55\xaa\x00\x00\x00\x00\x00\x00\x00\x00' >"$inputs/Игры/日本語/タイル.chr"
printf '\xaa\x55\xaa\x55\xaa\x55\xaa\x55\xff\xff\xff\xff\xff\xff\xff\xff' >>"$inputs/Игры/日本語/タイル.chr"

cases=(
  "decompress 'Игры/моя игра.nes' -s '\$1A2B' -o 'Sortie é/тайлы.chr' --png 'Sortie é/лист.png'"
  "decompress 'Игры/моя игра.nes' -s '\$1A2B' -s 0 -o 'Sortie é'"
  "decompress 'Игры/моя игра.nes' -s '\$1A2B' -s 0 -o 'Sortie é/{offset}-ファイル.chr'"
  "compress 'Игры/日本語/タイル.chr' -o 'Sortie é/сжатый.bin'"
  "convert 'Игры/日本語/タイル.chr' 'Sortie é/シート.png'"
  "insert 'Игры/моя игра.nes' 'Игры/日本語/タイル.chr' --tiles -s 100 --room 200 -o 'Sortie é/новая.nes'"
  "info 'Игры/моя игра.nes' -s '\$1A2B'"
  "scan 'Игры/моя игра.nes' --min-tiles 1 --extract 'Sortie é/найдено' --png"
  "decompress 'Игры/нет такого.nes' -s 0 -o 'Sortie é/x.chr'"
  "compress 'Игры/日本語/タイル.chr' -o 'Нет папки/x.bin'"
)

failed=0
passed=0
fail() {
  echo "FAIL: $1"
  failed=$((failed + 1))
}
# A message without the system's reason, which each system words its own way.
names() { sed -E "s/(cannot (open|create|read|write) '[^']*'): .*/\\1/" "$1"; }

for index in "${!cases[@]}"; do
  case=${cases[$index]}
  eval "set -- $case"
  for side in linux windows; do
    rm -rf "$work/$side"
    cp -a "$inputs" "$work/$side"
  done
  (cd "$work/linux" && "$linux" "$@" >"$work/linux.out" 2>"$work/linux.err")
  linuxStatus=$?
  (cd "$work/windows" && "${wine_run[@]}" "$exe" "$@" >"$work/windows.out" 2>"$work/windows.err")
  windowsStatus=$?
  if [ $linuxStatus -ne $windowsStatus ]; then
    fail "zedrin $case: exit $windowsStatus under wine, $linuxStatus on Linux: $(cat "$work/windows.err")"
  elif ! cmp -s "$work/linux.out" "$work/windows.out"; then
    fail "zedrin $case: standard output differs"
  elif ! diff -r "$work/linux" "$work/windows" >/dev/null; then
    fail "zedrin $case: the files differ: $(diff -rq "$work/linux" "$work/windows" | head -n 3)"
  elif [ "$(names "$work/linux.err")" != "$(names "$work/windows.err")" ]; then
    fail "zedrin $case: messages differ: '$(cat "$work/windows.err")' against '$(cat "$work/linux.err")'"
  else
    passed=$((passed + 1))
  fi
done

# Windows' own separator, and the name in the message as it was typed.
rm -rf "$work/windows" && cp -a "$inputs" "$work/windows"
(cd "$work/windows" && "${wine_run[@]}" "$exe" decompress 'Игры\моя игра.nes' -s 6699 -o 'Sortie é\out.chr' -q)
if cmp -s "$work/windows/Sortie é/out.chr" <(head -c 16 /dev/zero); then passed=$((passed + 1)); else
  fail "decompress 'Игры\\моя игра.nes' did not write 'Sortie é\\out.chr'"
fi
(cd "$work/windows" && "${wine_run[@]}" "$exe" info 'Игры\нет.nes' 2>"$work/windows.err")
if grep -qF "cannot open 'Игры\\нет.nes': " "$work/windows.err"; then passed=$((passed + 1)); else
  fail "a missing file is named as '$(cat "$work/windows.err")'"
fi

# The report on a terminal, through wine's console: the Russian text, not its UTF-8 bytes read in
# the console's code page. Through a pipe, the very bytes of the Linux zedrin.
command=$(printf '%q ' "${wine_run[@]}" "$exe" decompress 'Игры/моя игра.nes' -s 6699 -o out.chr)
(cd "$work/windows" && script -qec "$command" /dev/null >"$work/console.out" 2>&1 </dev/null)
if grep -q 'Размер архива - 4 байт' "$work/console.out" &&
  grep -q 'Архив находятся в интервале - \$001A2B - \$001A2E' "$work/console.out"; then
  passed=$((passed + 1))
else
  fail "the console shows the report as: $(cat -v "$work/console.out")"
fi

echo "FileNames: $passed passed, $failed failed"
[ $failed -eq 0 ]
