#!/bin/sh
# The real app opened with a saved code shows the code's name in its window
# title; a second start with another code hands it to the running window and
# ends, leaving one process whose title now names the second code.
# Usage: desktop_open_test.sh path/to/velmora path/to/velmora-cli
set -u
app=$1
cli=$2
if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is needed" >&2; exit 1; }
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
home=$(mktemp -d)
first_pid=
cleanup() {
    [ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "$*" >&2; exit 1; }
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset VELMORA_SYNC_DIR VELMORA_UPDATE_FEED

# The files are the library's own codes: opening one leaves the other
# without unsaved work, so the hand-over opens it without asking first (a
# code the library does not hold would be asked about, as unsaved work).
codes="$XDG_DATA_HOME/Velmora/Codes"
"$cli" samples "$codes" || fail "velmora-cli samples failed"
set -- "$codes"/*.velmoracode
first=$1
second=$2
name_of() { sed -n 's/.*"name" *: *"\([^"]*\)".*/\1/p' "$1" | head -n 1; }
first_name=$(name_of "$first")
second_name=$(name_of "$second")
[ -n "$first_name" ] && [ -n "$second_name" ] || fail "no names in the sample files"

titled() {
    # Polls the window titles for up to 20 seconds.
    i=0
    while [ $i -lt 200 ]; do
        xwininfo -root -tree 2>/dev/null | grep -F -- "$1" | grep -qi velmora && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

"$app" "$first" >/dev/null 2>&1 &
first_pid=$!
titled "$first_name" || fail "no window titled '$first_name'"

"$app" "$second" >/dev/null 2>&1 &
second_pid=$!
wait "$second_pid"
[ $? -eq 0 ] || fail "the second start did not hand over its file"
kill -0 "$first_pid" 2>/dev/null || fail "the first window went away"
titled "$second_name" || fail "the running window did not open '$second_name'"
echo "opened '$first_name', then '$second_name' in the same window"
