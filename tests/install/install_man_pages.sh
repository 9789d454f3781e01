#!/usr/bin/env bash
# The manual pages render without a warning, and each lists every option that its
# program's --help lists (they are made from one text). The app's page also tells the
# desktop's controls.
#   install_man_pages.sh ROOT
set -euo pipefail
root="$1"
fail() { echo "install_man_pages: $*" >&2; exit 1; }
command -v man >/dev/null || fail "man is missing (package man-db; scripts/deps installs it)"

check() {
    local exe="$1" page="$2" name
    name=$(basename "$exe")
    local text err
    err=$(mktemp)
    text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$err" | col -b) || fail "man -l $page failed"
    if [ -s "$err" ]; then cat "$err" >&2; rm -f "$err"; fail "$page renders with warnings"; fi
    rm -f "$err"
    grep -Eq "^ +$name - [a-z]" <<<"$text" || fail "$page has no NAME line for $name"
    local options
    options=$("$exe" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p')
    [ -n "$options" ] || fail "$name --help lists no options"
    for o in $options; do
        grep -Eq "^ +$o( |$)" <<<"$text" || fail "$page does not describe $o"
    done
    echo "install_man_pages: $page describes all $(echo "$options" | wc -l) options of $name"
    page_text="$text"
}
check "$root/usr/bin/tavlio" "$root/usr/share/man/man6/tavlio.6.gz"
controls=$(sed -n '/^CONTROLS$/,/^[A-Z]/p' <<<"$page_text")
for key in "Ctrl \\+ drag" "Shift \\+ drag" "mouse wheel" Escape "^ +M " "Page Up" "Ctrl \\+ Left" F11; do
    grep -Eq "$key" <<<"$controls" || fail "the app's page has no control \"$key\" under CONTROLS"
done
check "$root/usr/sbin/tavlio-rendezvous" "$root/usr/share/man/man8/tavlio-rendezvous.8.gz"
check "$root/usr/sbin/tavlio-gateway" "$root/usr/share/man/man8/tavlio-gateway.8.gz"
