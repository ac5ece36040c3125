#!/usr/bin/env bash
# The Debian package as a user gets it:
#
# 1. lintian finds no error and no warning; the menu entry passes
#    desktop-file-validate, the AppStream metainfo appstreamcli validate, the
#    manual pages render without a warning; the icon of the entry is there in
#    every size, as its script draws it;
# 2. installed with apt-get, "kalvoreth" from the PATH, in a fresh home on a
#    virtual X server with a tray host, makes the portable folder with the
#    program, its two files and the desktop entry, and runs the program from
#    there: its window is shown, its icon sits in the tray;
# 3. "kalvoreth --version" and "kalvoreth-list --version" print the version
#    without a display and make nothing;
# 4. apt-get remove takes the installed files away and leaves the user's folder.
#
#   tests/package/deb.sh [DEB]    (default: made by scripts/package-linux.sh)
#
# The install needs root (or sudo). On a machine where a kalvoreth package is
# already installed, parts 2 to 4 are skipped: the test does not replace it.
set -euo pipefail

root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/../.." && pwd)
fail() {
    echo "FAIL: package: $*" >&2
    exit 1
}
deb=${1:-$("$root/scripts/package-linux.sh")}
[[ -f $deb ]] || fail "no package $deb"
deb=$(realpath -- "$deb")
version=$(dpkg-deb -f "$deb" Version)

# ---- 1. the package's files ----
work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoreth-package.XXXXXX")
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v '^running with root privileges' "$work/lintian.log")"
installed_here=false
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo -n)

# shellcheck source=scripts/xserver.sh
source "$root/scripts/xserver.sh"
package_cleanup() {
    if $installed_here && dpkg-query -W -f='${db:Status-Abbrev}' kalvoreth 2>/dev/null | grep -q '^.i'; then
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kalvoreth >/dev/null 2>&1 || true
    fi
    rm -rf -- "$work"
}
KAL_CLEANUP_EXTRA=package_cleanup
kal_cleanup_on_exit

dpkg-deb -x "$deb" "$work/files"
entry=$(find "$work/files/usr/share/applications" -name '*.desktop')
[[ $(wc -l <<<"$entry") == 1 ]] || fail "not one menu entry: $entry"
desktop-file-validate "$entry" || fail "desktop-file-validate: $entry"
appstreamcli validate --no-net "$work/files/usr/share/metainfo/"*.metainfo.xml >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
# The metainfo names the menu entry and this version.
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$work/files/usr/share/metainfo/"*.xml ||
    fail "the metainfo does not name $(basename "$entry")"
grep -q "<release version=\"$version\"" "$work/files/usr/share/metainfo/"*.xml || fail "the metainfo lacks release $version"
for page in kalvoreth kalvoreth-list; do
    man_file=$work/files/usr/share/man/man1/$page.1.gz
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man_file" 2>&1 >/dev/null) ||
        fail "man $page failed: $warnings"
    [[ -z $warnings ]] || fail "man $page warns: $warnings"
    zcat -- "$man_file" | grep -q "\"Kalvoreth $version\"" || fail "man $page does not carry version $version"
done
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ $(sed -n 's/^Exec=//p' "$entry") == kalvoreth ]] || fail "the menu entry does not start the kalvoreth command"
for size in 16 22 24 32 48 64 128 256; do
    png=$work/files/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
    [[ $(identify -format '%wx%h' "$png" 2>/dev/null) == "${size}x$size" ]] || fail "no ${size}x$size icon $icon.png"
done
[[ -f $work/files/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no scalable icon $icon.svg"
# The checked-in icons are what their script draws today.
python3 "$root/resources/linux/make-icons.py" "$work/icons"
diff -r "$work/icons" "$root/resources/linux/icons" >/dev/null ||
    fail "resources/linux/icons differ from what resources/linux/make-icons.py draws: run it again"
echo "package: lintian, desktop-file-validate, appstreamcli, man and the icons are clean"

if dpkg-query -W -f='${db:Status-Abbrev}' kalvoreth 2>/dev/null | grep -q '^.i'; then
    echo "package: SKIP the install: a kalvoreth package is installed on this machine"
    exit 0
fi
if [[ ${#as_root[@]} -gt 0 ]] && ! sudo -n true 2>/dev/null; then
    echo "package: SKIP the install: not root and no sudo without a password"
    exit 0
fi

# ---- 2. installed and started ----
apt_get() {  # apt_get ARGS...: apt-get as root, waiting a while for a busy dpkg lock
    local try
    for ((try = 0; try < 30; try++)); do
        if "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=60 "$@" \
            >"$work/apt.log" 2>&1; then
            return 0
        fi
        grep -qi 'lock' "$work/apt.log" || break
        sleep 2
    done
    cat -- "$work/apt.log" >&2
    return 1
}
installed_here=true
apt_get install --no-install-recommends "$deb" || fail "apt-get install $deb"
[[ $(command -v kalvoreth) == /usr/bin/kalvoreth ]] || fail "kalvoreth is not on the PATH"
[[ $(command -v kalvoreth-list) == /usr/bin/kalvoreth-list ]] || fail "kalvoreth-list is not on the PATH"

export HOME=$work/home
mkdir -p -- "$HOME" "$work/runtime"
chmod 700 -- "$work/runtime"
unset XDG_CONFIG_HOME XDG_DATA_HOME KALVORETH_HOME
export XDG_RUNTIME_DIR=$work/runtime DBUS_SESSION_BUS_ADDRESS=disabled:
folder=$HOME/.local/share/kalvoreth

# ---- 3. the versions, without a display; nothing made ----
for command in kalvoreth kalvoreth-list; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$command" --version 2>&1) ||
        fail "$command --version failed ($?): $out"
    grep -qF -- "$version" <<<"$out" || fail "$command --version does not print $version: $out"
done
[[ ! -e $HOME/.local ]] || fail "--version made $(find "$HOME" -mindepth 1 | head -3)"

kal_start_xvfb
export DISPLAY=$KAL_DISPLAY
kal_start_tray_host "$DISPLAY"
kal_start_bg kalvoreth kalvoreth
launcher=${KAL_SERVICE_PIDS[-1]}
window=
for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^kalvoreth$' 2>/dev/null | head -1) && [[ -n $window ]] && break
    kal_running "$launcher" || fail "kalvoreth ended at start"
    sleep 0.1
done
[[ -n $window ]] || fail "no window shown"
# The program runs from the folder: the launcher became the program (exec).
[[ $(readlink "/proc/$launcher/exe") == "$folder/kalvoreth" ]] ||
    fail "the program runs from $(readlink "/proc/$launcher/exe"), not $folder"
cmp -s /usr/lib/kalvoreth/kalvoreth "$folder/kalvoreth" || fail "the folder's program is not the installed one"
cmp -s /usr/lib/kalvoreth/kalvoreth-list "$folder/kalvoreth-list" || fail "no kalvoreth-list in the folder"
[[ $(stat -c %s -- "$folder/settings.txt") == 92 ]] || fail "no fresh settings.txt"
grep -q '^//' "$folder/link_path.txt" || fail "no example list"
grep -qx "Exec=\"$folder/kalvoreth\"" "$HOME/Desktop/kalvoreth.desktop" ||
    fail "no desktop entry of the folder's program"
tray_icon=
for _ in $(seq 200); do
    tray_icon=$(xwininfo -root -tree 2>/dev/null | awk '/"kalvoreth": \("kalvoreth"/ && $0 ~ / 2[0-9]x2[0-9]\+/ {print $1; exit}')
    [[ -n $tray_icon ]] && break
    sleep 0.1
done
[[ -n $tray_icon ]] || fail "no tray icon"
echo "package: kalvoreth from the menu's command made $folder and shows its window and tray icon"
kill "$launcher"
program_ended() { ! kal_running "$launcher"; }
kal_wait_for 100 program_ended || fail "the program did not end"

# ---- 4. removed; the user's folder stays ----
cp -- "$folder/settings.txt" "$work/settings.kept"
cp -- "$folder/link_path.txt" "$work/list.kept"
apt_get remove kalvoreth || fail "apt-get remove kalvoreth"
installed_here=false
[[ ! -e /usr/bin/kalvoreth && ! -e /usr/lib/kalvoreth ]] || fail "files left after the remove"
dpkg-query -W -f='${db:Status-Abbrev}' kalvoreth 2>/dev/null | grep -q '^.i' && fail "still installed"
if ! cmp -s "$work/settings.kept" "$folder/settings.txt" || ! cmp -s "$work/list.kept" "$folder/link_path.txt" ||
    [[ ! -x $folder/kalvoreth ]]; then
    fail "the remove touched the user's folder"
fi
echo "PASS: package kalvoreth $version: clean, installed, started, removed"
