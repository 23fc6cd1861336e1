#!/usr/bin/env bash
# scripts/check-standalone against a small repository of its own: it passes
# a clean tree, names each tracked file that points outside, ignores files
# git does not track, and skips outside a work tree.
set -euo pipefail
check=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Spelled in two halves so that this file passes the check itself.
outside='..''/shared'
machine='/work''/shared'

fail() { echo "FAIL: $*"; exit 1; }
run() { set +e; out=$("$check" "$tmp/repo" 2>&1); status=$?; set -e; }

mkdir "$tmp/repo" "$tmp/plain"
git -C "$tmp/repo" init -q
echo 'read tests/data/real/x.json' >"$tmp/repo/clean.txt"
git -C "$tmp/repo" add clean.txt
run
[ "$status" -eq 0 ] || fail "a clean tree fails: $out"

# Not tracked: not part of a clone, so not the check's business.
echo "see $outside/notes.md" >"$tmp/repo/untracked.md"
run
[ "$status" -eq 0 ] || fail "an untracked file counts: $out"

# A tracked file counts, in any folder, for either form of the outside path.
mkdir "$tmp/repo/sub dir"
for case in "sub dir/added.py|DATA = '$outside/data/real'" "cmake.txt|QM=\"$machine/data\""; do
  file=${case%%|*}
  echo "${case#*|}" >"$tmp/repo/$file"
  git -C "$tmp/repo" add "$file"
  run
  [ "$status" -eq 1 ] || fail "$file: status $status, want 1: $out"
  grep -qF "  $file" <<<"$out" || fail "$file is not named: $out"
  git -C "$tmp/repo" rm -q --cached "$file"
  rm "$tmp/repo/$file"
done

set +e; "$check" "$tmp/plain" >/dev/null 2>&1; status=$?; set -e
[ "$status" -eq 77 ] || fail "outside a work tree: status $status, want 77"
echo "ok"
