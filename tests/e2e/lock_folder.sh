#!/usr/bin/env bash
# The real program, started without XDG_RUNTIME_DIR by a second local user
# (made here; needs root), when another user took /tmp/kalvoreth-UID first:
#
# 1. for each way of taking it (a folder of another user, mode 0777; a link to
#    such a folder; the user's own folder left at mode 0777), the program keeps
#    its lock in ~/.cache/kalvoreth instead, and a second start of the same
#    file ends at once while the first runs on;
# 2. with no private folder left at all (the cache folder cannot be made
#    either) the program does not start unguarded: it says why on its standard
#    error and ends, showing no window.
#
#   lock_folder.sh PROGRAM MAKE_SETTINGS
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: making a second local user needs root"
    exit 77
fi
for tool in useradd userdel setpriv flock xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

# One run at a time owns the test user and its /tmp/kalvoreth-UID.
exec 9>/tmp/kalvoreth-e2e-user.lock
flock -w 60 9 || fail "another run holds the test user"
user=kaltest2
made_user=0
if ! id -u "$user" >/dev/null 2>&1; then
    useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
        fail "could not make the user $user"
    made_user=1
fi
uid=$(id -u "$user")
gid=$(id -g "$user")
taken=/tmp/kalvoreth-$uid
vwork=$(mktemp -d /tmp/kalvoreth-e2e-lock.XXXXXX)
chmod 755 "$vwork"

lock_cleanup() {
    local status=$? pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
    rm -rf -- "$taken" "$vwork" "/tmp/runtime-$user" "$work"
    if ((made_user)); then userdel "$user" 2>/dev/null || true; fi
    exit "$status"
}
trap lock_cleanup EXIT

vhome=$vwork/home
vapp=$vwork/app
mkdir -p "$vhome" "$vapp"
cp -- "$program" "$vapp/kalvoreth"
bash "$make_settings" "$vapp"
: >"$vapp/link_path.txt"
chown -R "$uid:$gid" "$vhome" "$vapp"
lock_file=kalvoreth-$(printf '%s' "$vapp/kalvoreth" | sed 's|%|%25|g; s|/|%2F|g').lock

# as_user HOME CMD...: replaces the (sub)shell by CMD run as the test user, in
# its program folder, with a plain environment and no XDG_RUNTIME_DIR. Run it
# in the background (then $! is the program) or in ( ).
as_user() {
    local home=$1
    shift
    cd -- "$vapp" || exit 1
    exec setpriv --reuid="$uid" --regid="$gid" --clear-groups -- \
        env -i PATH="$PATH" HOME="$home" DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS=disabled: \
        LANG=C.UTF-8 "$@" 9>&-
}
running() {
    local stat
    stat=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $stat != Z* ]]
}
has_window() {
    [[ -n $(xdotool search --onlyvisible --pid "$1" 2>/dev/null) ]]
}
# Waits up to 20 s for the process $1 to show a window.
await_window() {
    local i
    for ((i = 0; i < 200; i++)); do
        has_window "$1" && return 0
        running "$1" || return 1
        sleep 0.1
    done
    return 1
}
stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# ---- 1. a /tmp/kalvoreth-UID that is not private ----
take_others_folder() {
    mkdir -m 777 -- "$taken"
    chmod 777 -- "$taken"
    chown 65534:65534 -- "$taken"
}
take_by_link() {
    mkdir -m 777 -- "$vwork/theirs"
    chown 65534:65534 -- "$vwork/theirs"
    ln -s -- "$vwork/theirs" "$taken"
}
take_own_open_folder() {
    mkdir -m 777 -- "$taken"
    chmod 777 -- "$taken"
    chown "$uid:$gid" -- "$taken"
}
for how in take_others_folder take_by_link take_own_open_folder; do
    rm -rf -- "$taken" "$vwork/theirs" "$vhome/.cache"
    "$how"
    as_user "$vhome" ./kalvoreth >"$vwork/first.log" 2>&1 &
    first=$!
    pids+=("$first")
    await_window "$first" || fail "$how: the first start shows no window: $(cat "$vwork/first.log")"

    status=0
    start=$(date +%s%N)
    (as_user "$vhome" timeout 10 ./kalvoreth) >"$vwork/second.log" 2>&1 || status=$?
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    [[ $status -ne 124 ]] || fail "$how: a second copy of the same program ran beside the first"
    [[ $status -eq 0 ]] || fail "$how: the second start exited with status $status: $(cat "$vwork/second.log")"
    [[ $elapsed_ms -lt 5000 ]] || fail "$how: the second start took ${elapsed_ms} ms to end"
    running "$first" || fail "$how: the first copy ended when the second started"

    [[ -f $vhome/.cache/kalvoreth/$lock_file ]] ||
        fail "$how: no lock file in ~/.cache/kalvoreth: $(ls -la "$vhome/.cache/kalvoreth" 2>&1)"
    [[ $(stat -c %a:%u "$vhome/.cache/kalvoreth") == "700:$uid" ]] ||
        fail "$how: ~/.cache/kalvoreth is not private: $(stat -c %a:%U "$vhome/.cache/kalvoreth")"
    [[ ! -e $vwork/theirs/$lock_file && ! -e $taken/$lock_file ]] ||
        fail "$how: the lock file went into the folder another user can reach"
    stop "$first"
    echo "ok: $how (second start ended in ${elapsed_ms} ms)"
done

# ---- 2. no private folder at all ----
rm -rf -- "$taken" "$vwork/theirs"
take_others_folder
mkdir -p "$vwork/roots-home"  # root's: the test user cannot make ~/.cache in it
chmod 755 "$vwork/roots-home"
as_user "$vwork/roots-home" ./kalvoreth >"$vwork/nolock.log" 2>&1 &
nolock=$!
pids+=("$nolock")
for _ in $(seq 100); do
    running "$nolock" || break
    has_window "$nolock" && fail "the program started without its lock"
    sleep 0.1
done
running "$nolock" && fail "the program ran without its lock"
grep -q 'cannot take the single-instance lock' "$vwork/nolock.log" ||
    fail "the program did not say why it did not start: $(cat "$vwork/nolock.log")"
echo "ok: no private folder: $(cat "$vwork/nolock.log")"
echo "PASS: the lock folder is checked; a second copy never runs beside the first"
