#!/usr/bin/env bash
# Installs the package with dpkg, as on an office machine, and uses it: the data
# directory the maintainer scripts make, the demo data of the installed renshi-admin, a
# sign-in with the program started from the desktop entry's Exec line on a virtual
# display, a user outside the group, an upgrade over tables with rows, removal and purge.
#
# The machine itself is never changed: everything runs in a private mount namespace whose
# /usr, /etc and /var are overlays onto this machine's, their changes kept in a temporary
# directory that goes when the test ends. That needs root, and a root that is a mount
# point (not a chroot); without them the test is skipped.
#   check_installed.sh BUILD_DIR E2E_DIR
set -euo pipefail
build=$1
e2e=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

shopt -s nullglob
packages=("$build"/renshi_*.deb)
if ((${#packages[@]} != 1)); then
    echo "no single package in $build: run scripts/package first" >&2
    exit 1
fi
if ((EUID != 0)) || ! command -v unshare >/dev/null; then
    echo "SKIP: installing the package in a private mount namespace needs root"
    exit 77
fi
# Inside a chroot the root is no mount point, so its propagation cannot be made private,
# and overlays made without that would reach this machine's own mount table.
if ! refusal=$(unshare --mount --propagation private true 2>&1); then
    echo "SKIP: no private mount namespace can be made here (${refusal:-unshare failed})"
    exit 77
fi
work=$(mktemp -d /tmp/renshi-installed.XXXXXX)
trap 'rm -rf "$work"' EXIT
unshare --mount --propagation private -- \
    bash "$here/installed_inside.sh" "${packages[0]}" "$work" "$e2e"
