#!/usr/bin/env bash
# systemd accepts the installed unit, and its confinement keeps the exposure low.
# Exits 77 (skipped) where systemd-analyze is not installed.
#   install_unit.sh ROOT OUT [NAME]   (NAME: tavlio-rendezvous, the default, or tavlio-gateway)
set -euo pipefail
root="$1" out="$2" name="${3:-tavlio-rendezvous}"
fail() { echo "install_unit: $*" >&2; exit 1; }
unit="$root/usr/lib/systemd/system/$name.service"
if ! command -v systemd-analyze >/dev/null; then
    echo "install_unit: skipped: systemd-analyze is not installed here"
    exit 77
fi
grep -qx "ExecStart=/usr/sbin/$name .*" "$unit" || fail "ExecStart does not run /usr/sbin/$name"

# Verified as installed, except that ExecStart points into ROOT, where the program is, and
# the manual pages are looked up there too (the unit's Documentation= names one).
rm -rf "$out"
mkdir -p "$out"
sed "s|^ExecStart=/usr/|ExecStart=$root/usr/|" "$unit" >"$out/$name.service"
if ! MANPATH="$root/usr/share/man" systemd-analyze verify "$out/$name.service" \
    >"$out/verify.log" 2>&1 || [ -s "$out/verify.log" ]; then
    cat "$out/verify.log" >&2
    fail "systemd-analyze verify refuses the unit"
fi
# On systemd's scale of 0 (confined) to 10 (unconfined): at most 2.
if ! systemd-analyze security --offline=yes --threshold=20 "$out/$name.service" \
    >"$out/security.log" 2>&1; then
    grep '✗' "$out/security.log" >&2 || cat "$out/security.log" >&2
    fail "the unit's exposure is above 2.0"
fi
echo "install_unit: verified; $(grep -o 'Overall exposure level.*' "$out/security.log")"
