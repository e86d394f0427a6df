#!/usr/bin/env bash
# Runs a Windows program under wine in the given prefix, which the first run makes. Quiet, and with
# no offer to install wine's .NET or browser engine, so that nothing waits for an answer.
# Usage: wine-run.sh WINE PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
wine=$1
export WINEPREFIX=$2
shift 2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec "$wine" "$@"
