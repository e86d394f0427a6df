# Sourced by the scripts that build a library from Debian's own source package.
#
# apt fetches the source through a source list of our own under the folder given, so the machine's
# sources and package lists stay as they are; the archive and the suite are the ones the machine
# already takes its packages from. apt checks the source as it checks any download: the Release
# file against the distribution's keyring, each file against the hashes it lists.

# fetch_debian_source FOLDER PACKAGE VERSION: unpacks the source of PACKAGE=VERSION in FOLDER/src
# (emptied first) and prints the folder of the unpacked tree.
fetch_debian_source() {
  local folder=$1 package=$2 version=$3
  . /etc/os-release
  local keyring="/usr/share/keyrings/${ID}-archive-keyring.gpg"
  # apt's own reading of the machine's configuration, one- and multi-line formats alike.
  local archive
  archive=$(apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE) $(TARGET_OF)' |
    awk -v suite="$VERSION_CODENAME" '$2 == suite && $3 == "deb" { print $1; exit }')
  if [ -z "$archive" ]; then
    echo "$(basename "$0"): no archive for $VERSION_CODENAME in apt's sources" >&2
    return 1
  fi

  local aptdir="$folder/apt"
  mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  cat >"$aptdir/sources.list.d/zedrin-src.sources" <<SOURCES
Types: deb-src
URIs: $archive
Suites: $VERSION_CODENAME
Components: main
Signed-By: $keyring
SOURCES
  local apt_options=(
    -o "Dir::Etc::SourceList=/dev/null"
    -o "Dir::Etc::SourceParts=$aptdir/sources.list.d"
    -o "Dir::State::Lists=$aptdir/lists"
    -o "Dir::Cache=$aptdir/cache"
    -o "APT::Sandbox::User=root"
  )
  apt-get "${apt_options[@]}" -qq update >&2

  local work="$folder/src"
  rm -rf "$work"
  mkdir -p "$work"
  (cd "$work" && apt-get "${apt_options[@]}" -qq source "$package=$version" >&2)
  find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1
}
