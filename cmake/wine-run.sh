#!/bin/sh
# Runs a Windows program of the build under wine, in the build tree's own wine prefix.
#   wine-run.sh PREFIX PROGRAM [ARGS]
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
