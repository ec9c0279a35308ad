#!/bin/sh
# The desktop knows Velmora's files once it is installed: the menu entry
# validates, `cmake --install` puts the app, entry, icon and file types into
# a prefix, and after update-mime-database the desktop's own lookup names
# both record types.
# Usage: desktop_install_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "$*" >&2; exit 1; }

desktop-file-validate "$source_dir/resources/velmora.desktop" || fail "the .desktop file does not validate"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for f in bin/velmora bin/velmora-cli share/applications/velmora.desktop \
         share/mime/packages/velmora.xml share/icons/hicolor/scalable/apps/velmora.svg; do
    [ -e "$prefix/$f" ] || fail "cmake --install did not install $f"
done
# The modules loaded on demand sit where the programs look for them.
for module in velmora-net.so velmora-readers.so velmora-cli-draw.so velmora-cli-scan.so; do
    [ -n "$(find "$prefix" -path "*/velmora/$module")" ] || fail "cmake --install did not install $module"
done
desktop-file-validate "$prefix/share/applications/velmora.desktop" || fail "the installed .desktop file does not validate"
grep -qx 'Exec=velmora %F' "$prefix/share/applications/velmora.desktop" || fail "Exec does not take files"
grep -qx 'MimeType=application/x-velmora-code;application/x-velmora-style;' \
    "$prefix/share/applications/velmora.desktop" || fail "the entry does not list both file types"

update-mime-database "$prefix/share/mime" || fail "update-mime-database failed"
printf '{}' > "$prefix/x.velmoracode"
printf '{}' > "$prefix/x.velmorastyle"
# xdg-mime asks the desktop's own lookup (gio on GNOME); its generic fallback
# is file(1), which does not read shared-mime-info at all.
export XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_CURRENT_DESKTOP=GNOME
code=$(xdg-mime query filetype "$prefix/x.velmoracode")
style=$(xdg-mime query filetype "$prefix/x.velmorastyle")
[ "$code" = application/x-velmora-code ] || fail "x.velmoracode reads as '$code'"
[ "$style" = application/x-velmora-style ] || fail "x.velmorastyle reads as '$style'"
echo "installed; the desktop names application/x-velmora-code and application/x-velmora-style"
