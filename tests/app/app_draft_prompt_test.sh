#!/bin/sh
# The real application on a real X server, driven from the keyboard: Ctrl+N
# and a typed link put the link in the window title; Ctrl+Q then meets the
# save prompt, Escape keeps the window, and Discard quits cleanly without
# writing the code. Every step waits for what it expects to see, and a key
# meant for a window that has only just appeared is sent again until it has
# had its effect (a busy machine may show the window before it takes keys).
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

exec timeout 200 xvfb-run -a -s "-screen 0 1400x900x24" sh -c '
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
# Gives $1 the keyboard focus and waits (up to about 30 s) until the X server
# reports it there: keys sent before that go to whatever had the focus.
focus() {
    for _ in $(seq 300); do
        xdotool windowfocus "$1" 2>/dev/null
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
# True once no visible window matches $1, waiting up to about $2 tenths of a second.
gone() {
    for _ in $(seq "$2"); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
# True once the application has exited, waiting up to about $1 tenths of a second.
exited() {
    for _ in $(seq "$1"); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
"$APP" &
pid=$!
main=$(window "Empty link") || fail "the window did not show"
focus "$main" || fail "the window did not take the keyboard focus"
xdotool key --clearmodifiers ctrl+n
xdotool type --delay 20 "menu.example/today"
# Keys that arrive before the new draft has put the cursor in its link field
# are lost; type the link again over whatever reached the field.
typed=no
for _ in $(seq 5); do
    if window "menu.example/today" >/dev/null; then typed=yes; break; fi
    focus "$main"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "menu.example/today"
done
[ "$typed" = yes ] || fail "the typed link is not in the window title"

xdotool key --clearmodifiers ctrl+q
prompt=$(window "^Velmora\$") || fail "Ctrl+Q did not ask about the unsaved code"
kill -0 "$pid" 2>/dev/null || fail "quit without asking"
closed=no
for _ in $(seq 15); do
    focus "$prompt"
    xdotool key Escape
    if gone "^Velmora\$" 20; then closed=yes; break; fi
done
[ "$closed" = yes ] || fail "Escape did not close the save prompt"
kill -0 "$pid" 2>/dev/null || fail "Cancel quit the application"
window "menu.example/today" >/dev/null || fail "Cancel lost the draft"

focus "$main"
xdotool key --clearmodifiers ctrl+q
prompt=$(window "^Velmora\$") || fail "the second Ctrl+Q did not ask"
for _ in $(seq 15); do
    focus "$prompt"
    xdotool key --clearmodifiers alt+d
    exited 20 && break
done
exited 1 || fail "Discard did not quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "velmora exited with $status after Discard" >&2; exit 1; }
echo "typed link in the title; Ctrl+Q asked, Cancel kept the draft, Discard quit"
'
