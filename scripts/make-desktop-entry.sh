#!/usr/bin/env bash
# Creates the desktop entry of the installed program in the user's Desktop
# folder unless one of that name is already there. The program registers itself
# to start with the PC by copying this entry into ~/.config/autostart, and checks
# at every start that it exists and points to the program.
#
#   scripts/make-desktop-entry.sh DIR     (DIR holds the installed kalvoreth)
set -euo pipefail

if [[ $# -ne 1 || ! -x $1/kalvoreth ]]; then
    echo "usage: $0 DIR (the folder of the installed kalvoreth)" >&2
    exit 2
fi
# The physical path: the program knows its own file by it.
dir=$(cd -- "$1" && pwd -P)
if [[ $dir == *$'\n'* ]]; then
    echo "$0: a folder name with a line break cannot go into a desktop entry" >&2
    exit 2
fi

# The Desktop folder as the XDG user dirs name it, else ~/Desktop.
config=${XDG_CONFIG_HOME:-$HOME/.config}
desktop=
if [[ -r $config/user-dirs.dirs ]]; then
    desktop=$(sed -n 's/^XDG_DESKTOP_DIR="\(.*\)"$/\1/p' "$config/user-dirs.dirs" | tail -1)
    desktop=${desktop/#\$HOME/$HOME}
fi
desktop=${desktop:-$HOME/Desktop}
entry=$desktop/kalvoreth.desktop
[[ -e $entry ]] && exit 0
mkdir -p -- "$desktop"

# Exec= quoting of the desktop entry format: an argument in double quotes,
# with ", `, $ and \ escaped by a backslash and % doubled; then, as for every
# string value, each backslash is written twice.
exec_quoted() {
    printf '"%s"' "$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g' -e 's/\\/\\\\/g')"
}
if [[ $dir == *%* ]]; then
    # GLib's loader (GNOME's autostart) looks for the program under its
    # spelling in Exec=, where a % is written %%, finds nothing and refuses the
    # entry. Started through env, told to change to the folder, the program's
    # path holds no % at all.
    exec_line="/usr/bin/env $(exec_quoted "--chdir=$dir") ./kalvoreth"
else
    exec_line=$(exec_quoted "$dir/kalvoreth")
fi
path_value=$(printf '%s' "$dir" | sed 's/\\/\\\\/g')
tmp=$(mktemp "$desktop/.kalvoreth.desktop.XXXXXX")
trap 'rm -f -- "$tmp"' EXIT
cat >"$tmp" <<ENTRY
[Desktop Entry]
Type=Application
Name=Kalvoreth
Comment=電源オフタイマーとリンクランチャー
Exec=$exec_line
Path=$path_value
Terminal=false
ENTRY
chmod 755 -- "$tmp"
mv -n -- "$tmp" "$entry"
echo "run: created $entry"
