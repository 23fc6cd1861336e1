#!/usr/bin/env bash
# Instructions per event-stream frame, counted by callgrind: each kind runs at
# two frame counts and the difference is divided by the extra frames, so
# start-up cancels out. The reference is parsing the same recorded session
# frame alone, counted the same way in the same run.
set -euo pipefail
build=${1:-build}
bin="$build/bench/session_frame_cost"
if ! command -v valgrind >/dev/null; then
  echo "session_frame_cost: valgrind is not installed (scripts/install-deps installs it)"
  exit 0
fi
low=20
high=220
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" "$1" "$2" 2>&1 >/dev/null |
    awk '/Collected :/ {print $NF}'
}
per_frame() {
  local a b
  a=$(instructions "$1" $low)
  b=$(instructions "$1" $high)
  echo $(( (b - a) / (high - low) ))
}
parse=$(per_frame parse)
printf '%-10s %12s %10s\n' kind "instr/frame" "x parse"
for kind in changed unchanged phase pickable; do
  n=$(per_frame "$kind")
  printf '%-10s %12d %10s\n' "$kind" "$n" "$(awk -v n="$n" -v p="$parse" 'BEGIN {printf "%.2f", n / p}')"
done
printf '%-10s %12d %10s\n' parse "$parse" "1.00"
