#!/usr/bin/env bash
# Start-up of the stdio host to its first answer, and its resident memory, over
# 20 runs; `true` started the same way is the reference.
set -euo pipefail
build=${1:-build}
bin="$build/quillmere-headless"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
req='{"id":1,"cmd":"debug_set_channel","args":{"channel":"x","enabled":false}}'
t0=$(date +%s%N)
for _ in $(seq 20); do echo "$req" | XDG_DATA_HOME="$home" "$bin" >/dev/null; done
t1=$(date +%s%N)
for _ in $(seq 20); do echo "$req" | XDG_DATA_HOME="$home" true >/dev/null; done
t2=$(date +%s%N)
echo "start-up to first answer: $(( (t1 - t0) / 20000 )) us per run (reference process start: $(( (t2 - t1) / 20000 )) us)"
# Memory while idle: keep stdin open, answer one call, read VmRSS and PSS.
coproc HEADLESS (exec env XDG_DATA_HOME="$home" "$bin")
echo "$req" >&"${HEADLESS[1]}"
read -r _ <&"${HEADLESS[0]}"; read -r _ <&"${HEADLESS[0]}"
pid=$HEADLESS_PID
rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
pss=$(awk '/^Pss:/ {print $2}' /proc/$pid/smaps_rollup)
echo "resident memory: ${rss} KiB RSS, ${pss} KiB PSS"
kill $pid
