#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts exactly these files there.
#   check_install_tree.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix.log" || { cat "$prefix.log"; exit 1; }
grep -q "Installing: $prefix/bin/renshi" "$prefix.log" # it says what it does
rm -f "$prefix.log"

id=org.renshi.Renshi
expected=(
    bin/renshi
    bin/renshi-admin
    share/applications/$id.desktop
    share/doc/renshi/changelog.gz
    share/doc/renshi/copyright
    share/icons/hicolor/scalable/apps/$id.svg
    share/man/man1/renshi-admin.1.gz
    share/man/man1/renshi.1.gz
    share/metainfo/$id.metainfo.xml
)
for size in 16 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done

status=0
if ! diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort); then
    echo "FAIL: the installed tree differs (< expected, > installed)" >&2
    status=1
fi
for program in renshi renshi-admin; do
    [[ -x $prefix/bin/$program ]] || { echo "FAIL: bin/$program is not executable" >&2; status=1; }
done
# Each PNG is drawn at its own size.
for size in 16 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [[ -f $png ]] || continue
    if ! file "$png" | grep -q "PNG image data, $size x $size"; then
        echo "FAIL: $(file "$png")" >&2
        status=1
    fi
done
# The installed tool runs from there and knows its version.
"$prefix/bin/renshi-admin" --version | grep -qx 'renshi-admin [0-9]*\.[0-9]*\.[0-9]*' ||
    { echo "FAIL: the installed renshi-admin --version" >&2; status=1; }
exit $status
