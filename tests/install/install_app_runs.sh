#!/usr/bin/env bash
# The installed app, moved elsewhere as a whole, starts headless, finds its assets beside
# its binary and shows the title; with those assets damaged it refuses instead of reaching
# for another copy.
#   install_app_runs.sh ROOT PNG_PROBE OUT
set -euo pipefail
root="$1" probe="$2" out="$3"
fail() { echo "install_app_runs: $*" >&2; exit 1; }
unset TAVLIO_ASSETS

rm -rf "$out"
mkdir -p "$out"
# A tree unpacked anywhere works: the assets are found from the binary's own place.
cp -a "$root" "$out/moved"
app="$out/moved/usr/bin/tavlio"
"$app" --headless --frames 30 --size 360x640 --data "$out/data" --screenshot "$out/title.png" ||
    fail "the installed app did not run"
[ -s "$out/title.png" ] || fail "no screenshot"
# The title's felt is blue: the images were loaded, the frame is not an empty window.
colour=$("$probe" "$out/title.png" 180 100)
r=$((16#${colour:0:2})) g=$((16#${colour:2:2})) b=$((16#${colour:4:2}))
[ "$b" -gt 90 ] && [ "$b" -gt $((r + 30)) ] || fail "the title at (180, 100) is #$colour, not the blue felt"

# The installed manifest is the one read: without its lines, the app finds no images.
echo "# emptied by the test" >"$out/moved/usr/share/tavlio/assets/sprites.txt"
if "$app" --headless --frames 2 --data "$out/data" 2>"$out/damaged.err"; then
    fail "the app ran although its installed assets name no images"
fi
grep -q "missing image" "$out/damaged.err" || { cat "$out/damaged.err" >&2; fail "no word of the missing images"; }
echo "install_app_runs: the moved install ran and showed the title (#$colour at 180,100)"
