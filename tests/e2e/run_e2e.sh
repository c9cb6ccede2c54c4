#!/usr/bin/env bash
# Runs one end-to-end test file in a session bus of its own (the accessibility bus needs
# one). The system Python is used: it has the accessibility bindings.
#   run_e2e.sh BUILD_DIR TEST_FILE
set -euo pipefail
build_dir=$1
test_file=$2
export RENSHI_BUILD_DIR=$build_dir
# The tests start their own X server; never type into a display that is already there.
unset DISPLAY
export PYTHONDONTWRITEBYTECODE=1
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
exec dbus-run-session -- /usr/bin/python3 -m unittest -v "$test_file" 2>&1
