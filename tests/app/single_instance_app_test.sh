#!/bin/sh
# The real app under Xvfb: two starts at the same moment give one window
# (five trials), and 300 files it cannot use give one alert beside the
# window, not 300.
# Bounds: each start quits by itself after 6 s; a window is waited for at
# most 10 s.
# Usage: single_instance_app_test.sh path/to/velmora
set -u
app=$1
if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is needed" >&2; exit 77; }
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
command -v xdotool >/dev/null 2>&1 || { echo "xdotool is needed" >&2; exit 77; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export QT_QPA_PLATFORM=xcb
unset VELMORA_SYNC_DIR VELMORA_UPDATE_FEED
windows() { xdotool search --onlyvisible --class velmora 2>/dev/null | wc -l; }
# Waits up to 10 s for at least $1 windows, then 1 s more for any further.
settle() {
    i=0
    while [ $i -lt 100 ] && [ "$(windows)" -lt "$1" ]; do sleep 0.1; i=$((i + 1)); done
    sleep 1
    windows
}

for trial in 1 2 3 4 5; do
    t="$home/trial$trial"
    mkdir -p "$t/run" && chmod 700 "$t/run"
    export XDG_DATA_HOME="$t/data" XDG_CONFIG_HOME="$t/config" XDG_CACHE_HOME="$t/cache" XDG_RUNTIME_DIR="$t/run"
    "$app" --quit-after-ms=6000 >/dev/null 2>&1 &
    a=$!
    "$app" --quit-after-ms=6000 >/dev/null 2>&1 &
    b=$!
    n=$(settle 1)
    wait $a $b
    [ "$n" -eq 1 ] || fail "trial $trial: $n windows on one library"
done

t="$home/files"
mkdir -p "$t/run" && chmod 700 "$t/run"
export XDG_DATA_HOME="$t/data" XDG_CONFIG_HOME="$t/config" XDG_CACHE_HOME="$t/cache" XDG_RUNTIME_DIR="$t/run"
i=0
while [ $i -lt 300 ]; do echo "note $i" > "$t/note$i.txt"; i=$((i + 1)); done
"$app" --quit-after-ms=6000 "$t"/note*.txt >/dev/null 2>&1 &
a=$!
n=$(settle 2)
wait $a
[ "$n" -eq 2 ] || fail "300 unusable files: $n windows (the window and one alert expected)"
echo "one window per library, one alert for 300 files"
