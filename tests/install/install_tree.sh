#!/usr/bin/env bash
# Installs the build into ROOT (DESTDIR, prefix /usr) and checks the tree: exactly the
# expected files outside the asset folder, a complete asset folder, icons of their sizes.
#   install_tree.sh BUILD ROOT APP_ID
set -euo pipefail
build="$1" root="$2" id="$3"
fail() { echo "install_tree: $*" >&2; exit 1; }

rm -rf "$root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$root.log" 2>&1 ||
    { cat "$root.log" >&2; fail "cmake --install failed"; }

# Everything lands under /usr.
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "installed outside /usr: $outside"

sizes="16 22 24 32 48 64 128 256 512"
expected=(
    usr/bin/tavlio
    usr/sbin/tavlio-rendezvous
    usr/sbin/tavlio-gateway
    usr/lib/systemd/system/tavlio-rendezvous.service
    usr/lib/systemd/system/tavlio-gateway.service
    usr/share/applications/$id.desktop
    usr/share/metainfo/$id.metainfo.xml
    usr/share/man/man6/tavlio.6.gz
    usr/share/man/man8/tavlio-rendezvous.8.gz
    usr/share/man/man8/tavlio-gateway.8.gz
)
for pkg in tavlio tavlio-rendezvous tavlio-gateway; do
    expected+=(usr/share/doc/$pkg/README.md usr/share/doc/$pkg/copyright usr/share/doc/$pkg/changelog.gz)
done
for s in $sizes; do expected+=("usr/share/icons/hicolor/${s}x${s}/apps/$id.png"); done
found=$(cd "$root" && find . \( -type f -o -type l \) ! -path './usr/share/tavlio/assets/*' |
    sed 's|^\./||' | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$found" != "$want" ]; then
    diff <(echo "$want") <(echo "$found") >&2 || true
    fail "the installed files differ from the expected ones (< expected, > installed)"
fi
for exe in usr/bin/tavlio usr/sbin/tavlio-rendezvous usr/sbin/tavlio-gateway; do
    [ -x "$root/$exe" ] || fail "$exe is not executable"
done

# The asset folder holds both manifests, exactly the files they name, and the font with its
# licence.
assets="$root/usr/share/tavlio/assets"
[ -f "$assets/sprites.txt" ] && [ -f "$assets/sounds.txt" ] || fail "no manifests in $assets"
named=$( { grep -v '^#' "$assets/sprites.txt" | awk 'NF { print $1 ".png" }'
           awk 'NF { print $1 ".wav" }' "$assets/sounds.txt"
           printf 'sprites.txt\nsounds.txt\nDejaVuSans-Bold.ttf\nDejaVu-copyright.txt\n'; } | sort)
present=$(cd "$assets" && find . -mindepth 1 | sed 's|^\./||' | sort)
if [ "$named" != "$present" ]; then
    diff <(echo "$named") <(echo "$present") >&2 || true
    fail "the asset folder differs from what its manifests name (< named, > present)"
fi

# Each icon is a PNG of the size its folder names (width and height from the IHDR chunk).
for s in $sizes; do
    f="$root/usr/share/icons/hicolor/${s}x${s}/apps/$id.png"
    magic=$(od -An -tx1 -N8 "$f" | tr -d ' \n')
    [ "$magic" = 89504e470d0a1a0a ] || fail "$f is not a PNG"
    read -r w h < <(od -An -tu1 -j16 -N8 "$f" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "$f is ${w}x${h}, not ${s}x${s}"
done
echo "install_tree: ${#expected[@]} files and $(echo "$present" | wc -l) assets under $root/usr"
