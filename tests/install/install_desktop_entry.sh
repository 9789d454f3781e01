#!/usr/bin/env bash
# The menu entry and the AppStream metadata are valid and name what was installed.
#   install_desktop_entry.sh ROOT APP_ID
set -euo pipefail
root="$1" id="$2"
fail() { echo "install_desktop_entry: $*" >&2; exit 1; }
entry="$root/usr/share/applications/$id.desktop"
meta="$root/usr/share/metainfo/$id.metainfo.xml"

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (package desktop-file-utils; scripts/deps installs it)"
desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"

key() { sed -n "s/^$1=//p" "$entry"; }
exe=$(key Exec | awk '{ print $1 }')
[ -x "$root/usr/bin/$exe" ] || fail "Exec=$exe is not an installed program"
icon=$(key Icon)
[ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "Icon=$icon is not an installed icon"
key Categories | grep -q '\bGame\b' || fail "the entry is not in the Game category"

command -v appstreamcli >/dev/null || fail "appstreamcli is missing (package appstream; scripts/deps installs it)"
appstreamcli validate --no-net --explain "$meta" || fail "appstreamcli refuses $meta"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" ||
    fail "the metadata does not launch $id.desktop"
grep -q "<binary>$exe</binary>" "$meta" || fail "the metadata does not provide the binary $exe"
echo "install_desktop_entry: $id.desktop and its metadata are valid"
