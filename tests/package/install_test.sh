#!/usr/bin/env bash
# The Debian package as a user gets it: apt-get installs it, the installed
# program refuses the development switches, opens its window under a private X
# server with the class its desktop entry names, its page runs, it ends on
# SIGTERM, and apt-get removes it again.
# Needs root or sudo. Usage: install_test.sh BUILD_FOLDER (the one holding the .deb)
set -euo pipefail
release=${1:?usage: install_test.sh BUILD_FOLDER}
shopt -s nullglob
debs=("$release"/quillmere_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] || { echo "install_test: expected one quillmere_*_amd64.deb in $release" >&2; exit 1; }
deb=$(realpath "${debs[0]}")

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! sudo -n true 2>/dev/null; then echo "install_test: skipped, needs root or sudo"; exit 0; fi
  sudo_cmd=(sudo -n)
fi
# A copy the user installed is theirs: the test neither replaces nor removes it.
if dpkg-query -W -f='${Status}' quillmere 2>/dev/null | grep -q 'install ok installed'; then
  echo "install_test: skipped, quillmere is already installed on this machine"
  exit 0
fi

started=$(date +%s)
work=$(mktemp -d /tmp/qm-package-XXXXXX)
installed=0 xvfb_pid="" app_pid=""
fail() { echo "install_test: FAIL: $*" >&2; exit 1; }
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null || true
  if [ "$installed" = 1 ]; then
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 remove -y -q quillmere >"$work/remove.log" 2>&1 || cat "$work/remove.log" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
apt=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

"${apt[@]}" install -y -q --no-install-recommends "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "apt-get install"; }
installed=1

# What the package put on the machine.
[ -x /usr/bin/quillmere ] || fail "no /usr/bin/quillmere"
# The packaged program is built without the development switch: it takes no
# driving by WebKitWebDriver.
if /usr/bin/quillmere --automation >"$work/automation.out" 2>&1; then fail "the installed program accepts --automation"; fi
grep -q "unknown argument --automation" "$work/automation.out" || fail "--automation: $(cat "$work/automation.out")"
desktop=/usr/share/applications/com.varnel.quillmere.desktop
metainfo=/usr/share/metainfo/com.varnel.quillmere.metainfo.xml
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$metainfo" || fail "the metainfo does not validate"
for size in 16 24 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/com.varnel.quillmere.png
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "icon $icon is not ${size}x${size}"
done
grep -qx 'Categories=Game;Utility;' "$desktop" || fail "categories"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] || fail "no StartupWMClass"

# The installed program, started as a desktop would start it.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp -noreset 2>"$work/xvfb.err" & echo "pid $!")
read -r _ xvfb_pid <&3
read -r display <&3 || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
export DISPLAY=":$display"
env -u QUILLMERE_SETTINGS -u WAYLAND_DISPLAY NO_AT_BRIDGE=1 XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  XDG_CONFIG_HOME="$work/config" quillmere >"$work/stdout" 2>"$work/stderr" &
app_pid=$!

# Its window: a shown top-level window of that process whose class is the entry's.
window=""
for _ in $(seq 600); do
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/stderr" >&2; fail "the program ended at start"; }
  for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $app_pid\$" &&
       xprop -id "$id" WM_CLASS 2>/dev/null | grep -q "\"$wm_class\"\$" &&
       xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      window=$id
      break 2
    fi
  done
  sleep 0.1
done
[ -n "$window" ] || fail "no shown window of class $wm_class: $(xwininfo -root -children | head -20)"
# The page's first call opens its settings store, which makes the data folder.
for _ in $(seq 600); do
  [ -d "$work/data/com.varnel.quillmere" ] && break
  sleep 0.1
done
[ -d "$work/data/com.varnel.quillmere" ] || { cat "$work/stderr" >&2; fail "the page made no call"; }

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status on SIGTERM"

"${apt[@]}" remove -y -q quillmere >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "apt-get remove"; }
installed=0
[ ! -e /usr/bin/quillmere ] || fail "/usr/bin/quillmere is still there after removal"
echo "install_test: passed in $(($(date +%s) - started)) s ($(basename "$deb"), $(stat -c %s "$deb") bytes)"
