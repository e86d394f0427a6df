#!/usr/bin/env bash
# Builds one package with CPack and tries it as a user would: unpacked, its zedrin codes a tile file
# and decodes the stream back to the same tiles; the .deb passes lintian.
#   CheckPackage.sh deb LINUX-BUILD OUT          the .deb: contents, dependencies, its zedrin
#   CheckPackage.sh zip WINDOWS-BUILD OUT WINE-RUN...   the .zip: contents, zedrin.exe alone under wine
set -euo pipefail
kind=$1
build=$2
out=$3
shift 3

fail() {
  echo "FAIL: $*"
  exit 1
}

rm -rf "$out"
mkdir -p "$out/unpacked"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log"
  fail "cpack did not make the package"
}

# Four tiles: two checkerboards, a solid one and a ramp.
tiles="$out/tiles.chr"
printf '\x55\xaa\x55\xaa\x55\xaa\x55\xaa\x00\x00\x00\x00\x00\x00\x00\x00' >"$tiles"
printf '\xaa\x55\xaa\x55\xaa\x55\xaa\x55\xff\xff\xff\xff\xff\xff\xff\xff' >>"$tiles"
printf '\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff' >>"$tiles"
printf '\x0f\x0f\x33\x33\x55\x55\x00\xff\x00\xff\x0f\x0f\x33\x33\x55\x55' >>"$tiles"

# Debian's own checker: no error and no warning.
lint() {
  lintian --tag-display-limit 0 "$1" >"$out/lintian.log" 2>&1 || true
  if grep -E '^[EW]: ' "$out/lintian.log"; then fail "lintian finds faults in $(basename "$1")"; fi
}

# The web page both packages carry: the bytes of the page that the build packs.
page=$(sed -n 's/^ZEDRIN_WEB_PAGE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$page" ] || fail "$build leaves the web page out of its packages (ZEDRIN_WEB_PAGE is empty)"
same_page() {
  cmp -s "$page" "$1" || fail "${1#"$out/unpacked/"} is not the page $page"
}

round_trip() {
  (cd "$out" && "$@" compress tiles.chr -o stream.bin -q && "$@" decompress stream.bin -o back.chr -q) ||
    fail "its zedrin did not run"
  cmp -s "$tiles" "$out/back.chr" || fail "its zedrin did not give the tiles back"
}

case $kind in
deb)
  package=$(find "$out" -maxdepth 1 -name 'zedrin-codec_*.deb' | head -n 1)
  [ -n "$package" ] || fail "no zedrin-codec_*.deb in $out"
  dpkg-deb -x "$package" "$out/unpacked"
  for file in usr/bin/zedrin usr/bin/zedrin-codec usr/share/applications/zedrin-codec.desktop \
    usr/share/pixmaps/zedrin-codec.png usr/share/man/man1/zedrin.1.gz usr/share/man/man1/zedrin-codec.1.gz \
    usr/share/doc/zedrin-codec/copyright usr/share/doc/zedrin-codec/changelog.gz \
    usr/share/bash-completion/completions/zedrin usr/share/zedrin-codec/zedrin.html \
    usr/share/applications/zedrin-codec-page.desktop; do
    [ -e "$out/unpacked/$file" ] || fail "$file is not in the package"
  done
  depends=$(dpkg-deb -f "$package" Depends)
  for library in libc6 libqt6widgets6 libspng0; do
    [[ $depends == *"$library "* ]] || fail "Depends ($depends) lacks $library"
  done
  recommends=$(dpkg-deb -f "$package" Recommends)
  [[ $recommends == *bash-completion* ]] || fail "the .deb does not recommend bash-completion"
  # A desktop user finds the page in the menu, which opens it in the browser.
  same_page "$out/unpacked/usr/share/zedrin-codec/zedrin.html"
  grep -qx 'Exec=xdg-open /usr/share/zedrin-codec/zedrin.html' "$out/unpacked/usr/share/applications/zedrin-codec-page.desktop" ||
    fail "the page's desktop entry does not open /usr/share/zedrin-codec/zedrin.html"
  [[ $recommends == *xdg-utils* ]] || fail "the .deb does not recommend xdg-utils, which opens the page"
  # The completion it installs, alone in a bash without other helpers.
  offered=$(bash --norc --noprofile -c '. "$1"; COMP_WORDS=(zedrin compress --layout ""); COMP_CWORD=3; _zedrin
    echo "${COMPREPLY[*]}"' bash "$out/unpacked/usr/share/bash-completion/completions/zedrin")
  [ "$offered" = "8x8 8x16" ] || fail "its completion offers '$offered' for compress --layout"
  lint "$package"
  grep -q 'Copyright (c) 2026 ZEDRIN RLE CODEC authors' "$out/unpacked/usr/share/doc/zedrin-codec/copyright" ||
    grep -q 'Copyright: 2026 ZEDRIN RLE CODEC authors' "$out/unpacked/usr/share/doc/zedrin-codec/copyright" ||
    fail "the copyright file does not name the authors"
  round_trip "$out/unpacked/usr/bin/zedrin"
  # The Python module, in a package of its own wherever the build made it.
  if [ -d "$build/python/module" ]; then
    python_package=$(find "$out" -maxdepth 1 -name 'python3-zedrin_*.deb' | head -n 1)
    [ -n "$python_package" ] || fail "no python3-zedrin_*.deb in $out"
    dpkg-deb -x "$python_package" "$out/unpacked"
    site="$out/unpacked/usr/lib/python3/dist-packages"
    ls "$site"/zedrin.cpython-*.so "$site/zedrin.pyi" >/dev/null || fail "the module or its stub is not in $python_package"
    [[ $(dpkg-deb -f "$python_package" Depends) == *"python3 ("* ]] || fail "python3-zedrin does not depend on python3"
    lint "$python_package"
    (cd "$out" && PYTHONPATH="$site" /usr/bin/python3 -c "import zedrin; help(zedrin)" >/dev/null) ||
      fail "its zedrin module does not import"
  fi
  ;;
zip)
  package=$(find "$out" -maxdepth 1 -name 'zedrin-*-win64.zip' | head -n 1)
  [ -n "$package" ] || fail "no zedrin-*-win64.zip in $out"
  (cd "$out/unpacked" && cmake -E tar xf "$package")
  root=$(find "$out/unpacked" -mindepth 1 -maxdepth 1 -type d)
  for file in bin/zedrin.exe bin/zedrin-codec.exe bin/zedrin.html README.txt LICENSE.txt; do
    [ -e "$root/$file" ] || fail "$file is not in the package"
  done
  same_page "$root/bin/zedrin.html"
  # Windows line ends on every line, and the version filled in.
  [ "$(grep -c $'\r$' "$root/README.txt")" = "$(wc -l <"$root/README.txt")" ] || fail "README.txt has lines without CRLF"
  grep -q '@' "$root/README.txt" && fail "README.txt has a setting left unfilled"
  # Nothing but what every Windows has: the C library, the kernel and the desktop's own libraries.
  for program in zedrin.exe zedrin-codec.exe; do
    imports=$(x86_64-w64-mingw32-objdump -p "$root/bin/$program" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)
    for dll in $imports; do
      case $dll in
      kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | shell32.dll | gdi32.dll | comdlg32.dll | comctl32.dll) ;;
      *) fail "$program needs $dll" ;;
      esac
    done
  done
  round_trip "$@" "$root/bin/zedrin.exe"
  ;;
*) fail "unknown package kind $kind" ;;
esac
echo "$(basename "$package"): 1 passed, 0 failed"
