#!/usr/bin/env bash
# The project's private Wine prefix, for the Windows tests.
#
#   scripts/wine-env.sh start   make the prefix if needed, start its wineserver
#   scripts/wine-env.sh stop    stop that wineserver
#   scripts/wine-env.sh path    print the prefix's folder
#
# The prefix lives in build/windows/wineprefix (KALVORETH_WINEPREFIX moves it)
# and never touches ~/.wine or the host's menus and file types. Made once
# (about 15 s, 700 MB): Japanese fonts replace the Windows ones, Marlett is
# installed for the caption buttons, and the user's shell folders (Desktop,
# Documents...) are folders inside the prefix, not links to the real home. A
# persistent wineserver keeps each test program's start well under a second;
# its output, and that of the Wine services it starts, goes to /dev/null so
# that no caller waits on their pipes. Sourced, it only defines the functions.

kal_wine_root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)

kal_wine_environment() {
    export WINEPREFIX=${KALVORETH_WINEPREFIX:-$kal_wine_root/build/windows/wineprefix}
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export XDG_DATA_HOME=$WINEPREFIX/xdg-data
    export XDG_CONFIG_HOME=$WINEPREFIX/xdg-config
}

# UTF-16 .reg text of the font set-up: Japanese faces mapped to the IPA fonts,
# and the dialog faces linked to them for menus, tooltips and message boxes.
kal_wine_font_reg() {
    cat <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"ＭＳ Ｐゴシック"="IPAPGothic"
"MS PGothic"="IPAPGothic"
"ＭＳ ゴシック"="IPAGothic"
"MS Gothic"="IPAGothic"
"MS UI Gothic"="IPAPGothic"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]
"Tahoma"=hex(7):69,00,70,00,61,00,67,00,70,00,2e,00,74,00,74,00,66,00,2c,00,49,00,50,00,41,00,50,00,47,00,6f,00,74,00,68,00,69,00,63,00,00,00,00,00
"MS Shell Dlg"=hex(7):69,00,70,00,61,00,67,00,70,00,2e,00,74,00,74,00,66,00,2c,00,49,00,50,00,41,00,50,00,47,00,6f,00,74,00,68,00,69,00,63,00,00,00,00,00
"MS Shell Dlg 2"=hex(7):69,00,70,00,61,00,67,00,70,00,2e,00,74,00,74,00,66,00,2c,00,49,00,50,00,41,00,50,00,47,00,6f,00,74,00,68,00,69,00,63,00,00,00,00,00
REG
}

# Wine links the user's Desktop, Documents and the other shell folders of a new
# prefix to the real home of whoever runs it: a test that makes a desktop
# shortcut would write there. Each such link becomes a real folder inside the
# prefix (with a file in it, so that a prefix update, which replaces only empty
# folders, leaves it alone).
kal_wine_own_folders() {
    local link
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
        [[ -L $link ]] || continue
        rm -f -- "$link"
        mkdir -p -- "$link"
        : >"$link/.kalvoreth-prefix-folder"
    done
}

kal_wine_make_prefix() {
    local mark=$WINEPREFIX/.kalvoreth-ready
    [[ -f $mark ]] && return 0
    echo "wine-env: making the Wine prefix $WINEPREFIX"
    mkdir -p -- "$WINEPREFIX" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
    wineboot --init </dev/null >/dev/null 2>&1
    wineserver -w </dev/null >/dev/null 2>&1
    kal_wine_own_folders
    local reg=$WINEPREFIX/kalvoreth-fonts.reg
    kal_wine_font_reg | iconv -f UTF-8 -t UTF-16 >"$reg"
    wine regedit /S "$reg" </dev/null >/dev/null 2>&1
    local fonts=$WINEPREFIX/drive_c/windows/Fonts
    mkdir -p -- "$fonts"
    if [[ -f /usr/share/wine/fonts/marlett.ttf ]]; then
        cp -- /usr/share/wine/fonts/marlett.ttf "$fonts/"
    else
        echo "wine-env: no /usr/share/wine/fonts/marlett.ttf (package fonts-wine); caption buttons draw as letters" >&2
    fi
    wineserver -w </dev/null >/dev/null 2>&1
    touch -- "$mark"
}

kal_wine_start() {
    kal_wine_environment
    kal_wine_make_prefix
    # The persistent server, then the prefix's services, all detached from our pipes.
    (wineserver -p </dev/null >/dev/null 2>&1 &)
    wine wineboot </dev/null >/dev/null 2>&1
    # Also for a prefix made before, or updated by a newer Wine just now.
    kal_wine_own_folders
    echo "wine-env: wineserver running for $WINEPREFIX"
}

kal_wine_stop() {
    kal_wine_environment
    [[ -d $WINEPREFIX ]] || return 0
    wineserver -k </dev/null >/dev/null 2>&1 || true
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    case ${1:-} in
    start) kal_wine_start ;;
    stop) kal_wine_stop ;;
    path) kal_wine_environment && echo "$WINEPREFIX" ;;
    *)
        echo "usage: $0 start|stop|path" >&2
        exit 2
        ;;
    esac
fi
