#!/bin/sh
# The real window over the accessibility bus, under one widget style: a
# private D-Bus session (which starts the accessibility bus on demand), an X
# server, and app_accessibility_test.py reading the tree as a screen reader
# does. Skips (77) only where the bus or its Python binding is missing.
# Usage: app_accessibility_test.sh path/to/velmora path/to/velmora-cli STYLE [DUMP]
set -u
app=$1
cli=$2
style=$3
dump=${4:-}
here=$(dirname "$0")
python=/usr/bin/python3
for tool in dbus-run-session xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is missing"
        exit 77
    fi
done
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "skipped: python3-pyatspi is missing"
    exit 77
fi
if [ ! -x /usr/libexec/at-spi-bus-launcher ] && ! command -v at-spi-bus-launcher >/dev/null 2>&1; then
    echo "skipped: at-spi2-core (the accessibility bus) is missing"
    exit 77
fi
set -- "$app" "$cli" "$style"
[ -n "$dump" ] && set -- "$@" --dump "$dump"
exec timeout 600 dbus-run-session -- xvfb-run -a -s "-screen 0 1400x900x24" \
    env NO_AT_BRIDGE=0 GTK_A11Y=atspi "$python" "$here/app_accessibility_test.py" "$@"
