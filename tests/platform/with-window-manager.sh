#!/usr/bin/env bash
# with-window-manager.sh CMD [ARGS...]: CMD on a private X server managed by openbox.
exec bash "$(dirname -- "${BASH_SOURCE[0]}")/with-x-server.sh" --window-manager "$@"
