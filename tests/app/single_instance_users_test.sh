#!/bin/sh
# Two users on one machine: the other user can neither reach the instance's
# socket nor take its place, a listener of another user never receives a
# start's files, and a library's records are the user's alone. Runs as root
# (it switches to two otherwise unused uids with setpriv); skipped otherwise.
# Bounds: every wait below ends within 10 s.
# Usage: single_instance_users_test.sh path/to/single_instance_helper path/to/velmora-cli
set -u
helper=$1
cli=$2
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null 2>&1; then
    echo "needs root and setpriv to act as two users; the manual check is in docs/ARCHITECTURE.md" >&2
    exit 77
fi
ua=61231
ub=61232
root=$(mktemp -d)
pids=
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null; done
    rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
chmod 755 "$root"
mkdir "$root/a" "$root/b" "$root/tmp"
chmod 1777 "$root/tmp"
chown $ua:$ua "$root/a"
chown $ub:$ub "$root/b"
chmod 755 "$root/a" "$root/b"
as() { # as UID HOME command...
    u=$1 h=$2
    shift 2
    setpriv --reuid="$u" --regid="$u" --clear-groups env -i PATH=/usr/bin:/bin HOME="$h" TMPDIR="$root/tmp" "$@"
}
waitline() { # waitline FILE PATTERN: up to 10 s
    i=0
    while [ $i -lt 100 ]; do
        grep -q -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# A runs without a runtime folder (su, cron, ssh): the socket is in A's own
# cache folder, closed to others.
as $ua "$root/a" "$helper" start 9000 > "$root/a.out" 2>&1 &
pids="$pids $!"
waitline "$root/a.out" '^instance ' || fail "A's instance did not start: $(cat "$root/a.out")"
sock=$(sed -n 's/^instance //p' "$root/a.out")
case "$sock" in "$root/a/"*) ;; *) fail "A's socket is outside A's home: $sock" ;; esac
[ "$(stat -c %a "$(dirname "$sock")")" = 700 ] || fail "A's socket folder is not private"

# B can neither connect nor make anything where A looks.
[ "$(as $ub "$root/b" "$helper" send "$sock" /b/planted)" = refused ] || fail "B reached A's socket"
as $ub "$root/b" mkdir "$root/a/.cache/planted" 2>/dev/null && fail "B could make an entry in A's cache folder"
# Another uid that can reach the socket (root) is not heard.
[ "$("$helper" send "$sock" /root/planted)" = refused ] || fail "A's instance answered another user"
# A's own second start is.
[ "$(as $ua "$root/a" "$helper" start 0 /a/mine)" = "handed over" ] || fail "A's second start was not handed over"
waitline "$root/a.out" '^got /a/mine$' || fail "A's instance did not get A's file"
grep -q planted "$root/a.out" && fail "A's instance received another user's files"

# A runtime folder of B's that A inherited (su keeps it), where B listens
# first at the name A would use: A makes its own instance and B hears nothing.
mkdir "$root/b/run"
chown $ub:$ub "$root/b/run"
chmod 777 "$root/b/run"
key=$(basename "$sock")
as $ub "$root/b" "$helper" listen "$root/b/run/$key" 9000 > "$root/b.out" 2>&1 &
pids="$pids $!"
waitline "$root/b.out" '^listening' || fail "B's stand-in listener did not start"
out=$(as $ua "$root/a" env XDG_RUNTIME_DIR="$root/b/run" "$helper" start 0 /a/secret)
[ "$out" = "handed over" ] || fail "A did not keep to its own instance: $out"
grep -q secret "$root/b.out" && fail "B received A's file"

# A listener of another user at A's very socket (root stands in for it, as
# only root can make one there): A's start sends it nothing.
for p in $pids; do kill "$p" 2>/dev/null; done
wait 2>/dev/null
pids=
"$helper" listen "$sock" 9000 > "$root/root.out" 2>&1 &
pids="$pids $!"
waitline "$root/root.out" '^listening' || fail "root's stand-in listener did not start"
[ "$(as $ua "$root/a" "$helper" send "$sock" /a/secret)" = refused ] || fail "A handed over to another user's listener"
grep -q secret "$root/root.out" && fail "another user's listener received A's file"

# Records: private files in private folders; B reads none of them.
as $ua "$root/a" "$cli" library add-samples >/dev/null || fail "velmora-cli library add-samples failed"
codes="$root/a/.local/share/Velmora/Codes"
[ "$(stat -c %a "$codes")" = 700 ] || fail "the codes folder is $(stat -c %a "$codes")"
for f in "$codes"/*; do
    [ "$(stat -c %a "$f")" = 600 ] || fail "$f is $(stat -c %a "$f")"
done
chmod 755 "$codes/.." "$codes" "$codes"/* # as an older version left them
f=$(grep -l '"wifi"' "$codes"/* | head -n 1)
as $ub "$root/b" cat "$f" >/dev/null 2>&1 || fail "the setup for the old library did not take"
as $ua "$root/a" "$cli" library add-samples >/dev/null || fail "velmora-cli library add-samples failed"
[ "$(stat -c %a "$codes")" = 700 ] || fail "the codes folder was not closed on the next write"
as $ub "$root/b" cat "$f" >/dev/null 2>&1 && fail "B reads A's saved Wi-Fi code"
echo "the other user can neither reach nor replace the instance, nor read the records"
