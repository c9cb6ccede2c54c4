#!/usr/bin/env bash
# The Debian package built by scripts/package: its files, its dependencies, and
# maintainer scripts that never touch the tables.
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$1
shopt -s nullglob
packages=("$build"/renshi_*.deb)
if ((${#packages[@]} != 1)); then
    echo "no single package in $build: run scripts/package first" >&2
    exit 1
fi
deb=${packages[0]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

# Files: owned by root, under /usr only; nothing in /var (the postinst makes the data
# directory, so that dpkg never owns, resets or removes it).
listing=$(dpkg-deb --contents "$deb")
while read -r mode owner _ _ _ path _; do
    [[ $owner == root/root ]] || fail "$path is owned by $owner"
    case $path in
    ./ | ./usr/*) ;;
    *) fail "$path is outside /usr" ;;
    esac
done <<<"$listing"
for path in ./usr/bin/renshi ./usr/bin/renshi-admin ./usr/share/applications/org.renshi.Renshi.desktop \
    ./usr/share/man/man1/renshi.1.gz ./usr/share/doc/renshi/copyright; do
    grep -q " $path\$" <<<"$listing" || fail "$path is missing"
done

# Dependencies: the libraries actually linked, found by dpkg-shlibdeps, and what is
# loaded at run time besides.
depends=$(dpkg-deb --field "$deb" Depends)
for needed in libc6 libqt6widgets6 libsqlite3-0 libsodium23 qt6-qpa-plugins fonts-noto-cjk adduser; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

# Maintainer scripts: executable, valid shell, the data directory of the compiled-in rule.
dpkg-deb --control "$deb" "$work/control"
for script in postinst postrm; do
    [[ -x $work/control/$script ]] || fail "$script is not executable"
    sh -n "$work/control/$script" || fail "$script is not valid shell"
    grep -q '^directory=/var/lib/renshi$' "$work/control/$script" || fail "$script: not /var/lib/renshi"
done
# Neither script names a table, deletes files or changes anything inside the directory.
if grep -nE '\.db|rm -|find |chown -R|chmod -R|\$directory/' "$work/control/postinst" "$work/control/postrm"; then
    fail "a maintainer script reaches into the tables"
fi
dpkg-deb --extract "$deb" "$work/root"
# Read whole first: grep -q ending a pipeline early would kill strings with SIGPIPE, and
# pipefail would take that for a failure.
for program in renshi renshi-admin; do
    texts=$(strings -el "$work/root/usr/bin/$program")
    grep -qx '/var/lib/renshi' <<<"$texts" || fail "$program does not know /var/lib/renshi"
done
exit $status
