#!/usr/bin/env bash
# scripts/with-rendezvous, as scripts/play uses it: the server it starts answers while the
# command runs and is gone after it; one that answered already is left running; with two
# runs overlapping, the server lives until the later one ends. On a port of its own.
#   with_rendezvous.sh SOURCE BUILD OUT
set -euo pipefail
src="$1" build="$2" out="$3"
fail() { echo "with_rendezvous: $*" >&2; exit 1; }
run="$src/scripts/with-rendezvous"
export TAVLIO_RENDEZVOUS_PORT=$((20000 + RANDOM % 10000))
rm -rf "$out"
mkdir -p "$out"
data="$out/data"

# A keep-alive (code 7) for id 1; any server answers it.
answers() {
    local answer=""
    exec 3<>"/dev/udp/127.0.0.1/$TAVLIO_RENDEZVOUS_PORT" || return 1
    printf '\x07MDAwMDAwMDAwMQ==\x00' >&3 || { exec 3>&-; return 1; }
    IFS= read -r -s -N 1 -t 0.5 -u 3 answer 2>/dev/null || true
    exec 3>&-
    [ -n "$answer" ]
}
export -f answers
# Waits up to 5 s for the server to stop answering.
gone() {
    for _ in $(seq 25); do
        answers || return 0
        sleep 0.2
    done
    return 1
}
answers && fail "something answers on port $TAVLIO_RENDEZVOUS_PORT before the test"
# At the end, whatever happened: no server of this test's data folder is left running.
own=""
cleanup() {
    [ -z "$own" ] || kill "$own" 2>/dev/null || true
    local p
    for p in /proc/[0-9]*; do
        { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null | grep -qF -- "--state $data/rendezvous.state" &&
            kill "${p#/proc/}" 2>/dev/null
    done
    return 0
}
trap cleanup EXIT

# Alone: the server answers during the command, the command's status comes back, and the
# server is stopped.
status=0
"$run" "$build" "$data" bash -c 'answers || exit 9; exit 3' >"$out/alone.log" 2>&1 || status=$?
[ "$status" = 3 ] || { cat "$out/alone.log" >&2; fail "exit status $status, not the command's 3 (9: no server during the command)"; }
gone || fail "the server it started still answers after the command ended"

# A server already answering is not this run's to stop.
"$build/server/tavlio-rendezvous" --bind 127.0.0.1 --port "$TAVLIO_RENDEZVOUS_PORT" \
    --state "$out/own.state" >"$out/own.log" 2>&1 &
own=$!
for _ in $(seq 20); do answers && break; sleep 0.1; done
"$run" "$build" "$data" true >"$out/present.log" 2>&1 || fail "the run beside a running server failed"
sleep 0.5
answers || fail "the server that answered before the run was stopped"
kill "$own"
wait "$own" 2>/dev/null || true
own=""
gone || fail "the test's own server did not stop"

# Overlapping runs: the first starts the server and ends while the second still plays.
"$run" "$build" "$data" bash -c "touch '$out/a.up'; while [ ! -e '$out/b.up' ]; do sleep 0.05; done" \
    >"$out/a.log" 2>&1 &
first=$!
for _ in $(seq 100); do [ -e "$out/a.up" ] && break; sleep 0.05; done
[ -e "$out/a.up" ] || fail "the first run's command did not start"
"$run" "$build" "$data" bash -c "touch '$out/b.up'; while [ ! -e '$out/b.go' ]; do sleep 0.05; done" \
    >"$out/b.log" 2>&1 &
second=$!
wait "$first" || fail "the first run failed"
sleep 0.5
answers || fail "the server stopped while the second run still used it"
touch "$out/b.go"
wait "$second" || fail "the second run failed"
gone || fail "the server still answers after the last run ended"
echo "with_rendezvous: started, kept while used, stopped after the last run (port $TAVLIO_RENDEZVOUS_PORT)"
