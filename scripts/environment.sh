# Sourced by scripts/run and scripts/test: locale and a virtual X display.

renshi_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Builds and test runs use every core; RENSHI_JOBS sets another count (a shared machine).
renshi_jobs=${RENSHI_JOBS:-$(nproc)}

# Chinese text needs a UTF-8 locale; C.UTF-8 is always there on Debian.
renshi_use_utf8_locale() {
    if [[ $(locale charmap 2>/dev/null) != UTF-8 ]]; then
        unset LC_ALL LC_CTYPE
        export LANG=C.UTF-8
    fi
}

renshi_started_pids=()

renshi_stop_display() {
    local pid
    for pid in "${renshi_started_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${renshi_started_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    renshi_started_pids=()
}

# With no DISPLAY, starts Xvfb on a free display number and openbox on it, exports
# DISPLAY, and stops both when the calling script exits. Returns 1 if they do not start.
renshi_ensure_display() {
    [[ -n ${DISPLAY:-} ]] && return 0

    local fdfile
    fdfile=$(mktemp)
    # -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    renshi_started_pids+=($!)
    trap renshi_stop_display EXIT
    local i number=""
    for ((i = 0; i < 100; i++)); do
        number=$(tr -dc '0-9' <"$fdfile")
        [[ -n $number ]] && break
        sleep 0.1
    done
    rm -f "$fdfile"
    if [[ -z $number ]]; then
        echo "could not start Xvfb" >&2
        return 1
    fi
    export DISPLAY=":$number"

    openbox --sm-disable >/dev/null 2>&1 &
    renshi_started_pids+=($!)
    # The window manager is ready once it has claimed the root window.
    for ((i = 0; i < 100; i++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    if ((i == 100)); then
        echo "openbox did not start on $DISPLAY" >&2
        return 1
    fi
    renshi_virtual_display=$DISPLAY
    return 0
}
