#!/usr/bin/env bash
# Builds both Debian packages with scripts/package (a release build of its own, kept in
# OUT/build so that a second run only rebuilds what changed), unpacks tavlio-rendezvous into
# a throwaway root and checks where its files land, its dependencies and its maintainer
# scripts; the scripts run in a mount namespace of their own with a systemctl that only
# records what it is asked.
#   package_rendezvous.sh SOURCE OUT
set -euo pipefail
src="$1" out="$2"
fail() { echo "package_rendezvous: $*" >&2; exit 1; }
start=$SECONDS

rm -rf "$out/packages" "$out/root" "$out/control"
mkdir -p "$out"
TAVLIO_PACKAGE_BUILD="$out/build" TAVLIO_JOBS=4 "$src/scripts/package" "$out/packages" \
    >"$out/package.log" 2>&1 || { tail -n 40 "$out/package.log" >&2; fail "scripts/package failed"; }
built=$((SECONDS - start))
shopt -s nullglob
app=("$out"/packages/tavlio_*.deb) server=("$out"/packages/tavlio-rendezvous_*.deb)
gateway=("$out"/packages/tavlio-gateway_*.deb)
[ ${#app[@]} = 1 ] && [ ${#server[@]} = 1 ] && [ ${#gateway[@]} = 1 ] ||
    fail "scripts/package did not make one tavlio, one tavlio-rendezvous and one tavlio-gateway package: $(ls "$out/packages")"

field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "${server[0]}" Package)" = tavlio-rendezvous ] || fail "the server's package is not named tavlio-rendezvous"
[ "$(field "${app[0]}" Package)" = tavlio ] || fail "the app's package is not named tavlio"
# The dependencies come from the libraries the programs link.
field "${server[0]}" Depends | grep -q 'libc6 (>=' || fail "the server's package does not depend on libc6"
field "${app[0]}" Depends | grep -q 'libsdl2-2.0-0' || fail "the app's package does not depend on SDL2"
# Its font is the system's, through a link, and the package that brings it is a dependency.
field "${app[0]}" Depends | grep -q 'fonts-dejavu-core' || fail "the app's package does not depend on fonts-dejavu-core"
app_files=$(dpkg-deb -c "${app[0]}")
grep -q '^l.* \./usr/share/tavlio/assets/DejaVuSans-Bold\.ttf -> \.\./\.\./fonts/truetype/dejavu/DejaVuSans-Bold\.ttf$' <<<"$app_files" ||
    fail "the app's package does not link its font to the system's"
grep -q ' \./usr/share/tavlio/assets/sprites\.txt$' <<<"$app_files" || fail "the app's package holds no assets"
if grep -q 'tavlio-rendezvous' <<<"$app_files"; then fail "the app's package holds the server's files"; fi
# A game's program is in /usr/games; each package documents itself in /usr/share/doc.
for f in usr/games/tavlio usr/share/doc/tavlio/README.md usr/share/doc/tavlio/copyright \
    usr/share/doc/tavlio/changelog.gz; do
    grep -q " \./$f\$" <<<"$app_files" || fail "the app's package holds no $f"
done
# The gateway's package holds its program, unit, manual page and documents, and links
# libwebsockets.
gateway_files=$(dpkg-deb -c "${gateway[0]}")
for f in usr/sbin/tavlio-gateway usr/lib/systemd/system/tavlio-gateway.service \
    usr/share/man/man8/tavlio-gateway.8.gz usr/share/doc/tavlio-gateway/copyright; do
    grep -q " \./$f\$" <<<"$gateway_files" || fail "the gateway's package holds no $f"
done
field "${gateway[0]}" Depends | grep -q 'libwebsockets' || fail "the gateway's package does not depend on libwebsockets"
field "${gateway[0]}" Depends | grep -q 'libwebsockets-evlib-uv' ||
    fail "the gateway's package does not depend on lws's libuv plugin, which it loads at run time"
# Lintian finds no error and no warning in any package.
command -v lintian >/dev/null || fail "lintian is missing (scripts/deps installs it)"
lintian --fail-on error,warning "${app[0]}" "${server[0]}" "${gateway[0]}" >"$out/lintian.log" 2>&1 ||
    { cat "$out/lintian.log" >&2; fail "lintian reports errors or warnings"; }

# Unpacked into a throwaway root: the program and the unit where systemd and PATH look.
root="$out/root"
dpkg -x "${server[0]}" "$root"
files=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
want=$(printf '%s\n' usr/lib/systemd/system/tavlio-rendezvous.service usr/sbin/tavlio-rendezvous \
    usr/share/man/man8/tavlio-rendezvous.8.gz usr/share/doc/tavlio-rendezvous/README.md \
    usr/share/doc/tavlio-rendezvous/copyright usr/share/doc/tavlio-rendezvous/changelog.gz | sort)
[ "$files" = "$want" ] || fail "the server's package holds:"$'\n'"$files"
grep -qx 'ExecStart=/usr/sbin/tavlio-rendezvous .*' "$root/usr/lib/systemd/system/tavlio-rendezvous.service" ||
    fail "the packaged unit does not start /usr/sbin/tavlio-rendezvous"
"$root/usr/sbin/tavlio-rendezvous" --help | grep -q -- '--state FILE' || fail "the packaged server does not run"

# Maintainer scripts: POSIX shell that parses, executable, stopping on the first error.
ctl="$out/control"
dpkg-deb -e "${server[0]}" "$ctl"
scripts=()
for s in preinst postinst prerm postrm; do
    [ -e "$ctl/$s" ] || continue
    scripts+=("$s")
    [ "$(head -n1 "$ctl/$s")" = "#!/bin/sh" ] || fail "$s does not start with #!/bin/sh"
    [ "$(stat -c %a "$ctl/$s")" = 755 ] || fail "$s is not mode 755"
    sh -n "$ctl/$s" || fail "$s does not parse"
    grep -qx 'set -e' "$ctl/$s" || fail "$s does not set -e"
done

# Each script with the arguments dpkg gives it, on a machine with systemd running (a
# /run/systemd/system), on one whose policy-rc.d forbids acting on services (a container,
# a chroot) and on one without systemd, must exit 0 and ask systemctl for exactly this.
cases=(
    "systemd|postinst configure|daemon-reload"
    "systemd|postinst configure 0.1|daemon-reload;try-restart tavlio-rendezvous.service"
    "systemd|postinst abort-upgrade 0.2|"
    "systemd|prerm remove|stop tavlio-rendezvous.service"
    "systemd|prerm upgrade 0.2|"
    "systemd|postrm remove|disable tavlio-rendezvous.service;daemon-reload"
    "systemd|postrm purge|disable tavlio-rendezvous.service;daemon-reload"
    "systemd|postrm upgrade 0.2|"
    "denied|postinst configure 0.1|daemon-reload"
    "denied|prerm remove|"
    "denied|postrm purge|daemon-reload"
    "none|postinst configure|"
    "none|prerm remove|"
    "none|postrm purge|"
)
if ! unshare -m true 2>/dev/null; then
    echo "package_rendezvous: maintainer scripts not run: no mount namespace here (needs root)"
else
    cat >"$out/run-script.sh" <<'RUN'
# Inside a private mount namespace: fresh /run/systemd and /var/lib, a recording systemctl,
# and a policy-rc.d (read by deb-systemd-invoke under DPKG_ROOT) that allows all or nothing.
set -eu
mode="$1" ctl="$2" log="$3"; shift 3
mount -t tmpfs tavlio-test /run
mount -t tmpfs tavlio-test /var/lib
[ "$mode" != none ] && mkdir -p /run/systemd/system
policy_root=$(mktemp -d)
mkdir -p "$policy_root/usr/sbin"
if [ "$mode" = denied ]; then verdict=101; else verdict=0; fi
printf '#!/bin/sh\nexit %s\n' "$verdict" >"$policy_root/usr/sbin/policy-rc.d"
chmod 755 "$policy_root/usr/sbin/policy-rc.d"
export DPKG_ROOT="$policy_root"
mkdir -p /var/lib/private/tavlio-rendezvous
echo 123 >/var/lib/private/tavlio-rendezvous/rendezvous.state
ln -s private/tavlio-rendezvous /var/lib/tavlio-rendezvous
bin=$(mktemp -d)
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$log" >"$bin/systemctl"
chmod 755 "$bin/systemctl"
: >"$log"
PATH="$bin:$PATH" sh "$ctl/$1" "${@:2}"
if [ -e /var/lib/private/tavlio-rendezvous ]; then echo "state kept" >>"$log.state"; else echo "state removed" >>"$log.state"; fi
RUN
    for c in "${cases[@]}"; do
        IFS='|' read -r mode args expect <<<"$c"
        read -r -a argv <<<"$args"
        [ -e "$ctl/${argv[0]}" ] || fail "the package has no ${argv[0]}"
        log="$out/calls.log"
        rm -f "$log.state"
        unshare -m bash "$out/run-script.sh" "$mode" "$ctl" "$log" "${argv[@]}" ||
            fail "$args exited non-zero ($mode)"
        got=$(paste -sd ';' "$log")
        [ "$got" = "$expect" ] || fail "$args ($mode) asked systemctl for \"$got\", not \"$expect\""
        state=$(cat "$log.state")
        if [ "$args" = "postrm purge" ]; then want_state="state removed"; else want_state="state kept"; fi
        [ "$state" = "$want_state" ] || fail "$args ($mode): $state"
    done
fi
echo "package_rendezvous: $(basename "${app[0]}") and $(basename "${server[0]}") built in $built s, checked in $((SECONDS - start - built)) s (maintainer scripts: ${scripts[*]})"
