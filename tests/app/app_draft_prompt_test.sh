#!/bin/sh
# The real application on a real X server, driven from the keyboard: Ctrl+N
# and a typed link put the link in the window title; Ctrl+Q then meets the
# save prompt, Escape keeps the window, and Discard quits cleanly without
# writing the code. Every step waits for what it expects to see.
# Usage: app_draft_prompt_test.sh path/to/velmora
set -u
app=$1
for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing; skipping"
        exit 77
    fi
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
unset VELMORA_SYNC_DIR VELMORA_UPDATE_FEED XDG_RUNTIME_DIR
export APP="$app" LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_QPA_PLATFORM=xcb

exec timeout 100 xvfb-run -a -s "-screen 0 1400x900x24" sh -c '
fail() { echo "$1" >&2; kill "$pid" 2>/dev/null; exit 1; }
# Waits (up to about 30 s) until a visible window whose title matches $1 exists; prints its id.
window() {
    for _ in $(seq 300); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        if [ -n "$found" ]; then echo "$found"; return 0; fi
        sleep 0.1
    done
    return 1
}
"$APP" &
pid=$!
main=$(window "Empty link") || fail "the window did not show"
xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
xdotool key --clearmodifiers ctrl+n
xdotool type --delay 20 "menu.example/today"
window "menu.example/today" >/dev/null || fail "the typed link is not in the window title"

xdotool key --clearmodifiers ctrl+q
prompt=$(window "^Velmora\$") || fail "Ctrl+Q did not ask about the unsaved code"
kill -0 "$pid" 2>/dev/null || fail "quit without asking"
xdotool windowfocus "$prompt" 2>/dev/null
xdotool key Escape
for _ in $(seq 300); do
    xdotool search --onlyvisible --name "^Velmora\$" >/dev/null 2>&1 || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null || fail "Cancel quit the application"
window "menu.example/today" >/dev/null || fail "Cancel lost the draft"

xdotool windowfocus "$main" 2>/dev/null
xdotool key --clearmodifiers ctrl+q
prompt=$(window "^Velmora\$") || fail "the second Ctrl+Q did not ask"
xdotool windowfocus "$prompt" 2>/dev/null
xdotool key --clearmodifiers alt+d
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "velmora exited with $status after Discard" >&2; exit 1; }
echo "typed link in the title; Ctrl+Q asked, Cancel kept the draft, Discard quit"
'
