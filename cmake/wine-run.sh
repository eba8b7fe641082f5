#!/bin/sh
# Runs a Windows program of the build under wine, in the build tree's own wine prefix.
#   wine-run.sh PREFIX PROGRAM [ARGS]
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
# Now and then, on a loaded machine, wine ends before the program starts (its fixed-address
# mappings found taken: "failed to map the shared user data"), failing with nothing or only that on
# its output. Such a start is tried again; a program that ran (it printed anything of its own) never is.
# The program's output goes on as it comes (a test that hangs shows how far it got).
out=$(mktemp) err=$(mktemp) st=$(mktemp)
trap 'rm -f "$out" "$err" "$st"' EXIT
for attempt in 1 2 3; do
  { wine "$@" 2>"$err"; echo $? >"$st"; } | tee "$out"
  status=$(cat "$st")
  [ "$status" -eq 0 ] && break
  [ -s "$out" ] && break
  if [ -s "$err" ] && ! grep -q "failed to map the shared user data" "$err"; then break; fi
  [ "$attempt" -lt 3 ] && echo "wine-run.sh: wine ended before $1 started (status $status); starting it again" >&2
done
cat "$err" >&2
exit "$status"
