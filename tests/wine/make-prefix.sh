#!/usr/bin/env bash
# Makes the wine prefix that the Windows tests run in. Its display driver is wine's null one: the
# window's tests make real windows that no one is to see, and need no X display for them.
# Usage: make-prefix.sh WINE WINESERVER PREFIX
set -euo pipefail
run="$(dirname "$0")/wine-run.sh $1 $3"
wineserver=$2
export WINEPREFIX=$3
$run wineboot.exe --init
$run reg.exe add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
# The desktop that wineboot started keeps the driver that it loaded; the next program starts anew.
"$wineserver" -k || true
