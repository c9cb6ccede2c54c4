#!/usr/bin/env bash
# The installed desktop entry, metainfo and manual pages pass their validators without a
# word, and say what a menu and a software centre show.
#   check_validators.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.renshi.Renshi
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

# quiet_ok CMD...: the command succeeds and prints nothing on either stream
quiet_ok() {
    local out
    if ! out=$("$@" 2>&1) || [[ -n $out ]]; then
        fail "$* said: $out"
    fi
}

desktop=$prefix/share/applications/$id.desktop
quiet_ok desktop-file-validate "$desktop"
grep -qx 'Name=人事管理' "$desktop" || fail "Name is not 人事管理"
grep -qx 'Categories=Office;' "$desktop" || fail "Categories is not Office"
grep -q '^Comment=[A-Za-z]' "$desktop" || fail "no English comment"
grep -q '^Comment\[zh_CN\]=.*人事' "$desktop" || fail "no Chinese comment"
grep -qx "Icon=$id" "$desktop" || fail "the icon is not the installed one"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[[ -x $prefix/bin/$exec_program ]] || fail "Exec names $exec_program, not an installed program"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
if ! out=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1); then
    fail "appstreamcli validate: $out"
fi
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch the desktop entry"

for page in renshi renshi-admin; do
    file=$prefix/share/man/man1/$page.1.gz
    # man prints troff's and its own warnings on standard error.
    out=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null) || fail "man $page failed"
    [[ -z $out ]] || fail "man --warnings $page: $out"
    text=$(MANWIDTH=80 man -E UTF-8 -l "$file" 2>/dev/null)
    for heading in 名称 概要 数据目录 文件 退出状态; do
        grep -q "^$heading" <<<"$text" || fail "$page(1) has no section $heading"
    done
done
exit $status
