#!/usr/bin/env bash
# The part of check_installed.sh that runs inside the private mount namespace.
#   installed_inside.sh PACKAGE WORK_DIR E2E_DIR
set -euo pipefail
deb=$1
work=$2
e2e=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
data=/var/lib/renshi
group=renshi
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

for dir in usr etc var; do
    mkdir -p "$work/$dir.upper" "$work/$dir.work"
    mount -t overlay overlay \
        -o "lowerdir=/$dir,upperdir=$work/$dir.upper,workdir=$work/$dir.work" "/$dir"
done
if [[ -e $data ]] || getent group "$group" >/dev/null; then
    echo "this machine has $data or the group $group already: not a first install" >&2
    exit 1
fi

# The manual-page index is rebuilt on every install unless told not to: minutes under load.
echo 'man-db man-db/auto-update boolean false' | debconf-set-selections

echo "== install ($SECONDS s)"
DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    exit 1
}
getent group "$group" >/dev/null || fail "no group $group"
[[ $(stat -c '%a %U %G' "$data") == "2770 root $group" ]] ||
    fail "$data is $(stat -c '%a %U %G' "$data")"
grep -q "$data" "$work/install.log" || fail "the install does not say where the tables go"

echo "== demo data with the installed renshi-admin, no directory given ($SECONDS s)"
renshi-admin demo >"$work/demo.txt"
grep -q "已在 $data/ 建好演示数据" "$work/demo.txt" || fail "demo: $(cat "$work/demo.txt")"
password=$(awk '$1 == "admin" { print $2 }' "$work/demo.txt")
[[ -n $password ]] || fail "no password for admin"

echo "== a user outside the group ($SECONDS s)"
nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
if "${nobody[@]}" renshi-admin list >"$work/out.txt" 2>"$work/err.txt"; then
    fail "renshi-admin list worked for a user outside the group"
fi
grep -q "$data" "$work/err.txt" && grep -q "$group 组" "$work/err.txt" ||
    fail "the refusal does not name the directory and the group: $(cat "$work/err.txt")"

echo "== a member of the group ($SECONDS s)"
gid=$(getent group "$group" | cut -d: -f3)
member=(setpriv --reuid=nobody --regid=nogroup --groups="$gid" --)
"${member[@]}" renshi-admin list >"$work/list.txt" 2>&1 || fail "a member cannot list: $(cat "$work/list.txt")"
grep -q admin "$work/list.txt" || fail "a member's list lacks the operators"

echo "== sign-in with the program from the desktop entry ($SECONDS s)"
RENSHI_PASSWORD=$password RENSHI_NOBODY="${nobody[*]}" PYTHONPATH=$e2e \
    XDG_RUNTIME_DIR=$(mktemp -d -p "$work") PYTHONDONTWRITEBYTECODE=1 \
    env -u DISPLAY -u WAYLAND_DISPLAY dbus-run-session -- \
    /usr/bin/python3 "$here/installed_signin.py" -v 2>&1 || fail "the installed sign-in"

echo "== upgrade over tables with rows ($SECONDS s)"
tables() { (cd "$data" && sha256sum ./*.db && stat -c '%n %a %U %G' . ./*.db); }
before=$(tables)
dpkg -i "$deb" >"$work/upgrade.log" 2>&1 || { cat "$work/upgrade.log"; fail "the upgrade"; }
[[ $(tables) == "$before" ]] || fail "the upgrade changed the tables or their modes"

echo "== remove, then purge ($SECONDS s)"
dpkg --remove renshi >/dev/null 2>&1 || fail "remove"
[[ $(tables) == "$before" ]] || fail "removing changed the tables"
dpkg --purge renshi >"$work/purge.log" 2>&1 || fail "purge"
[[ $(tables) == "$before" ]] || fail "purging changed the tables"
grep -q "$data" "$work/purge.log" || fail "purge does not say where the tables are: $(cat "$work/purge.log")"
[[ ! -e /usr/bin/renshi ]] || fail "the program is still there after purge"

exit $status
