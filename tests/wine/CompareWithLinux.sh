#!/usr/bin/env bash
# zedrin.exe under wine against the Linux zedrin on the same inputs: the same exit status, the same
# bytes on standard output and in every file of the folder it ran in and, where no message of the
# system is part of it, on standard error. Each run starts from its own copy of the inputs, named
# alike, so that relative names in messages match too.
# Usage: CompareWithLinux.sh LINUX-ZEDRIN ZEDRIN.EXE CORPUS WINE-RUN...
set -uo pipefail
linux=$(realpath -m "$1")
exe=$(realpath -m "$2")
corpus=$3
shift 3
wine_run=("$(realpath -m "$1")" "${@:2}")

if [ ! -x "$linux" ]; then
  echo "no Linux zedrin at $linux: build the release preset first"
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs="$work/inputs"
mkdir -p "$inputs/folder"

# Deterministic bytes: COUNT bytes from SEED.
bytes() { LC_ALL=C awk -v n="$1" -v seed="$2" 'BEGIN { srand(seed); for (i = 0; i < n; i++) printf "%c", int(rand() * 256) }'; }
bytes 4080 1 >"$inputs/random.chr"
bytes 4081 2 >"$inputs/odd.chr"
bytes 4096 3 >"$inputs/too-many.chr"
bytes 20000 4 >"$inputs/image.bin"
: >"$inputs/empty.chr"
# Two checkerboard tiles, then the same row over and over: repeats, one-colour rows and headers.
printf '\x55\xaa\x55\xaa\x55\xaa\x55\xaa\x00\x00\x00\x00\x00\x00\x00\x00' >"$inputs/checker.chr"
printf '\xaa\x55\xaa\x55\xaa\x55\xaa\x55\xff\xff\xff\xff\xff\xff\xff\xff' >>"$inputs/checker.chr"
head -c 2048 /dev/zero | tr '\0' '\201' >"$inputs/rows.chr"

cases=()  # "STDERR|ARGUMENT ..." with STDERR "same" or "any"
add() { cases+=("$*"); }

for tiles in random odd too-many empty checker rows; do
  add "same|compress $tiles.chr -o out.bin"
  add "same|compress $tiles.chr -o - --smallest"
  add "same|compress $tiles.chr -o out.bin --verify -q"
done
add "same|compress checker.chr -o out.asm --asm"
add "same|compress checker.chr -o - --asm"
for offset in 0 '$10' 0x100 1234 '$4E00' 19990 19999 20000 -1 '$80000000' zz; do
  add "same|decompress image.bin -s $offset -o tiles.chr"
done
add "same|decompress image.bin -s 16 -o -"
add "same|decompress image.bin -s 16 -o - -q"
add "same|decompress image.bin -s 16 -s 4000 -s \$4E00 -o folder"
add "same|decompress image.bin -s 16 -s 4000 -o tiles-{offset}.chr --png sheet-{offset}.png"
add "same|decompress image.bin -s 0 -o tiles.chr --png sheet.png"
add "same|decompress image.bin -s 0 -o tiles.chr --png sheet.png --columns 8 --layout 8x16"
add "same|decompress - -s 100 -o tiles.chr"
add "same|convert random.chr sheet.png"
add "same|convert random.chr - --to png --columns 5 --palette 000000,FF0000,00FF00,0000FF"
add "same|convert checker.chr sheet.png --layout 8x16"
add "same|convert - tiles.chr"
add "same|compress - -o out.bin"
add "same|insert image.bin random.chr --tiles -s 100 --room 8000 -o new.bin"
add "same|insert image.bin checker.chr --tiles -s 100 --room 200 --fill 255"
add "same|insert image.bin rows.chr --tiles -s 19990"
add "same|--help"
add "same|--version"
add "same|decompress --help"
add "same|compress"
add "same|compress random.chr"
add "same|frobnicate"
add "any|compress missing.chr -o out.bin"
add "any|compress random.chr -o no-such-folder/out.bin"
add "any|compress random.chr -o folder"
add "any|decompress missing.bin -o tiles.chr"
add "any|compress random.chr -o random.chr"
add "any|decompress image.bin -o image.bin"

if [ -d "$corpus" ]; then
  mkdir -p "$inputs/corpus"
  for bank in "$corpus"/chr/*.chr; do
    name=$(basename "$bank")
    head -c 4080 "$bank" >"$inputs/corpus/$name"
    add "same|compress corpus/$name -o out.bin"
    add "same|compress corpus/$name -o out.bin --smallest"
    cp "$bank" "$inputs/corpus/whole-$name"
    add "same|convert corpus/whole-$name sheet.png"
  done
  for image in "$corpus"/rom/*; do
    name=$(basename "$image")
    cp "$image" "$inputs/corpus/$name"
    add "same|decompress corpus/$name -s \$0 -s \$10 -s \$4400 -o folder --png folder"
  done
else
  echo "note: no corpus at $corpus; its cases are left out"
fi

# Runs one case; PROGRAM... is how to start the zedrin of one system.
run() {
  local dir=$1 args=$2
  shift 2
  rm -rf "$dir"
  cp -r "$inputs" "$dir"
  local -a words
  read -r -a words <<<"$args"
  (cd "$dir" && "$@" "${words[@]}" <"$inputs/image.bin" >"$dir.out" 2>"$dir.err")
  echo $? >"$dir.status"
}

passed=0
failed=0
for entry in "${cases[@]}"; do
  stderr_mode=${entry%%|*}
  args=${entry#*|}
  run "$work/linux" "$args" "$linux"
  run "$work/windows" "$args" "${wine_run[@]}" "$exe"
  problems=()
  cmp -s "$work/linux.status" "$work/windows.status" ||
    problems+=("exit status $(cat "$work/linux.status") here, $(cat "$work/windows.status") on Windows")
  cmp -s "$work/linux.out" "$work/windows.out" || problems+=("standard output differs")
  if [ "$stderr_mode" = same ] && ! cmp -s "$work/linux.err" "$work/windows.err"; then
    problems+=("standard error differs")
  fi
  diff -r "$work/linux" "$work/windows" >"$work/diff" 2>&1 || problems+=("files differ: $(head -c 300 "$work/diff")")
  if [ ${#problems[@]} -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL zedrin $args"
    for problem in "${problems[@]}"; do echo "  $problem"; done
    echo "  -- here, standard error:"
    sed 's/^/    /' "$work/linux.err" | head -5
    echo "  -- on Windows, standard error:"
    sed 's/^/    /' "$work/windows.err" | head -5
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
