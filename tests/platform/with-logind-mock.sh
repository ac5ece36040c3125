#!/usr/bin/env bash
# with-logind-mock.sh CMD [ARGS...]
# Runs CMD against a private system bus on which a mocked logind answers
# (python3-dbusmock's logind template). Everything started here is stopped
# and waited for when CMD ends; the exit status is CMD's.
set -u

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kal-logind.XXXXXX") || exit 1
daemon_pid=
mock_pid=
command_pid=

cleanup() {
    [ -n "$command_pid" ] && kill "$command_pid" 2>/dev/null
    [ -n "$mock_pid" ] && kill "$mock_pid" 2>/dev/null
    [ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "with-logind-mock: $*" >&2
    cat "$tmp/bus.log" "$tmp/mock.log" >&2 2>/dev/null
    exit 1
}

# The bus prints its address once it listens; a FIFO lets us wait for that
# line instead of polling.
mkfifo "$tmp/address" || fail "cannot make a FIFO in $tmp"
dbus-daemon --config-file=/usr/share/dbus-1/session.conf \
    --address="unix:path=$tmp/system_bus_socket" \
    --nofork --nopidfile --print-address=1 >"$tmp/address" 2>"$tmp/bus.log" &
daemon_pid=$!
read -r address <"$tmp/address" || fail "the private bus did not start"
[ -n "$address" ] || fail "the private bus gave no address"
export DBUS_SYSTEM_BUS_ADDRESS="$address"

# The python3 first on PATH may lack dbusmock: use the system's.
/usr/bin/python3 -m dbusmock --system --template logind >"$tmp/mock.log" 2>&1 &
mock_pid=$!
gdbus wait --system --timeout 15 org.freedesktop.login1 ||
    fail "the mocked logind did not appear on the bus"

# In the background, so that a signal to us (a test timeout) is handled at
# once and stops the command too.
"$@" &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=
exit "$status"
