# shellcheck shell=bash
# The set-up of the StatusNotifierItem tests, sourced after lib.sh and
# e2e_begin: a private session bus, a real watcher and host
# (gtk-sni-tray-standalone, pid in host_pid), then the program (pid in pid),
# whose item is found at "$service" "$object"; item_call and item_property
# reach it, watcher and watcher_property the watcher.
for tool in dbus-daemon gdbus gtk-sni-tray-standalone xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool (scripts/deps.sh test installs it)"; exit 77; }
done

# ---- a private session bus, a watcher and a host ----
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" --print-address=3 \
    3>"$work/bus.address" 2>"$work/bus.log" &
pids+=("$!")
for _ in $(seq 100); do
    [[ -s $work/bus.address ]] && break
    sleep 0.05
done
[[ -s $work/bus.address ]] || fail "the session bus did not start: $(cat "$work/bus.log")"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS

watcher() {  # watcher METHOD ARGS...
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher "$@" 2>/dev/null
}
watcher_property() {
    watcher --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1"
}

# Without NO_AT_BRIDGE the GTK host starts an accessibility bus that stays behind.
NO_AT_BRIDGE=1 gtk-sni-tray-standalone -w --top --end --size 30 >"$work/host.log" 2>&1 &
host_pid=$!
pids+=("$host_pid")
# Qt decides once, when the icon is made, whether a host is there: wait for it.
for _ in $(seq 100); do
    [[ $(watcher_property IsStatusNotifierHostRegistered) == *true* ]] && break
    sleep 0.1
done
[[ $(watcher_property IsStatusNotifierHostRegistered) == *true* ]] ||
    fail "no StatusNotifierItem host registered: $(cat "$work/host.log")"

# ---- the program ----
e2e_install kalvoreth
before=$(od -A n -t d4 -j 28 -N 4 "$app/settings.txt" | tr -d ' ')
cd -- "$app"
./kalvoreth >"$work/log" 2>&1 &
pid=$!
pids+=("$pid")

item=
for _ in $(seq 100); do
    item=$(watcher_property RegisteredStatusNotifierItems | grep -o "'[^']*'" | head -n 1 | tr -d "'" || true)
    [[ -n $item ]] && break
    sleep 0.1
done
[[ -n $item ]] || fail "the icon did not register with the watcher: $(cat "$work/log")"
# ":1.N/StatusNotifierItem", or a bus name alone with the standard object.
service=${item%%/*}
object=/${item#*/}
[[ $item == */* ]] || object=/StatusNotifierItem

item_call() {  # item_call METHOD ARGS...
    gdbus call --session --dest "$service" --object-path "$object" --method "$@"
}
item_property() {
    item_call org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
