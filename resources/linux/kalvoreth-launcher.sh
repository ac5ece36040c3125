#!/bin/bash
# kalvoreth: starts Kalvoreth from the user's portable folder, making or
# updating that folder first.
#
#   kalvoreth [ARGUMENTS...]
#
# The portable folder is $KALVORETH_HOME, by default ~/.local/share/kalvoreth.
# It holds the program with its two files, settings.txt and link_path.txt, as
# the program keeps them beside itself. Before each start the installed
# program (and kalvoreth-list) is copied in when the copy there differs; a
# fresh settings.txt, the example list and the desktop entry that the
# start-up registration uses are made only when missing. The user's own files
# are never touched. Then the program is started there with the arguments.
# "kalvoreth --version" only asks the installed program and makes nothing.
#
# The package installs this file as /usr/bin/kalvoreth, the programs and the
# scripts that make the files in /usr/lib/kalvoreth. scripts/run.sh sources
# it (then it only defines the functions) and installs a fresh build the same
# way.

# kal_portable_folder: prints the portable folder's physical path, making the
# folder when it is missing. The program knows its folder by the physical path
# (/proc/self/exe), so the desktop entry and the running-copy check use it too.
kal_portable_folder() {
    local home=${KALVORETH_HOME:-}
    if [[ -z $home ]]; then
        [[ -n ${HOME:-} ]] || { echo "kalvoreth: neither KALVORETH_HOME nor HOME is set" >&2; return 1; }
        home=$HOME/.local/share/kalvoreth
    fi
    mkdir -p -- "$home" || return 1
    (cd -- "$home" && pwd -P)
}

# kal_install_file SOURCE FOLDER NAME: copies SOURCE to FOLDER/NAME when that
# differs. A copy under a temporary name, then a rename over the old file: a
# copy that is running keeps its file, and no half-copied program is started.
kal_install_file() {
    local source=$1 target=$2/$3 tmp
    if [[ -f $target && ! -L $target ]] && cmp -s -- "$source" "$target"; then
        return 0
    fi
    tmp=$(mktemp "$2/.$3.XXXXXX") || return 1
    if cp -- "$source" "$tmp" && chmod 755 -- "$tmp" && mv -f -- "$tmp" "$target"; then
        return 0
    fi
    rm -f -- "$tmp"
    return 1
}

# kal_update_folder FOLDER PROGRAM LIST_TOOL HELPERS: puts the program (and
# the list tool, when LIST_TOOL names one) into FOLDER and makes the files that
# are missing there with the scripts in HELPERS (make-settings.sh,
# make-link-example.sh, make-desktop-entry.sh).
kal_update_folder() {
    local folder=$1 program=$2 list_tool=$3 helpers=$4
    kal_install_file "$program" "$folder" kalvoreth || return 1
    if [[ -n $list_tool && -x $list_tool ]]; then
        kal_install_file "$list_tool" "$folder" kalvoreth-list || return 1
    fi
    "$helpers/make-settings.sh" "$folder" &&
        "$helpers/make-link-example.sh" "$folder" &&
        "$helpers/make-desktop-entry.sh" "$folder"
}

kal_launcher_main() {
    local self lib folder
    # The programs are installed in lib/kalvoreth beside the bin folder of
    # this command (/usr/bin/kalvoreth: /usr/lib/kalvoreth).
    self=$(readlink -f -- "${BASH_SOURCE[0]}") || exit 1
    lib=$(dirname -- "$(dirname -- "$self")")/lib/kalvoreth
    if [[ ${1:-} == --version ]]; then
        exec "$lib/kalvoreth" "$@"
    fi
    folder=$(kal_portable_folder) || exit 1
    kal_update_folder "$folder" "$lib/kalvoreth" "$lib/kalvoreth-list" "$lib" || {
        echo "kalvoreth: could not set up $folder" >&2
        exit 1
    }
    cd -- "$folder" || exit 1
    exec ./kalvoreth "$@"
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -uo pipefail
    kal_launcher_main "$@"
fi
