#!/bin/sh
# Starts the real application with a throw-away home and a synchronised
# folder holding hostile entries, lets it show its window and run its start-up
# task, and expects a clean exit with the starter styles seeded into the
# synchronised folder.
# Usage: app_startup_test.sh path/to/velmora
set -u
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/sync/Codes"
# What other machines and programs may leave in a synchronised folder: none
# of it may keep the window from showing or the start-up task from ending.
mkfifo "$home/pipe"
ln -s "$home/pipe" "$home/sync/Codes/pipe.velmoracode"
ln -s /dev/zero "$home/sync/Codes/zero.velmoracode"
truncate -s 100G "$home/sync/Codes/sparse.velmoracode"
truncate -s 200M "$home/sync/Codes/large.velmoracode"
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export VELMORA_SYNC_DIR="$home/sync"
unset VELMORA_UPDATE_FEED XDG_RUNTIME_DIR

# The app quits by itself once its window showed and start-up finished; the
# timeout only stops a hung process.
if command -v xvfb-run >/dev/null 2>&1; then
    timeout 50 xvfb-run -a env QT_QPA_PLATFORM=xcb "$app" --quit-when-started
else
    QT_QPA_PLATFORM=offscreen timeout 50 "$app" --quit-when-started
fi
status=$?
if [ "$status" -ne 0 ]; then
    echo "velmora exited with $status (124: the window did not show or start-up did not finish)" >&2
    exit 1
fi
styles=$(find "$home/sync/Styles" -name '*.velmorastyle' 2>/dev/null | wc -l)
if [ "$styles" -ne 6 ]; then
    echo "expected the six starter styles in the synchronised folder, found $styles" >&2
    exit 1
fi

# The start maps neither the network stack nor the QR readers: they come from
# modules loaded when an update download or a scan check first needs them.
# Without an icon theme, nothing in the first frame reads an image of a format
# it does not name, so no image-format plugin is loaded either.
loader=$(mktemp -d)
LD_DEBUG=files LD_DEBUG_OUTPUT="$loader/log" QT_QPA_PLATFORM=offscreen timeout 50 \
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION "$app" --quit-when-started >/dev/null 2>&1
if ! cat "$loader"/log* | grep -q libQt6Widgets; then
    echo "no loader output to judge by" >&2
    rm -rf "$loader"
    exit 1
fi
for library in libQt6Network libZXing libzbar imageformats/; do
    if cat "$loader"/log* | grep -q "$library"; then
        echo "the start mapped $library" >&2
        rm -rf "$loader"
        exit 1
    fi
done
rm -rf "$loader"
echo "velmora started, showed its window, synced and seeded the starters, and quit cleanly, without the network stack, the readers or the image-format plugins"
