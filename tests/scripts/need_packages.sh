#!/usr/bin/env bash
# Runs scripts/common.sh's need_packages against stand-ins for sudo, apt-get and dpkg-query, as a user who is not root
# (through setpriv when the test itself runs as root), and checks what it says and what it adds to the log.
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# A copy that the other user can read wherever the clone lies.
common=$work/common.sh
cp "$root/scripts/common.sh" "$common"
failures=0

# A folder of tools: the stand-ins written by each case, and links to the real ones that the function uses.
mkdir "$work/bin"
for tool in bash env tail grep mkdir date basename dirname cat getconf nproc true; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
stand_in() {
    printf '#!/bin/bash\n%s\n' "$2" >"$work/bin/$1"
    chmod 755 "$work/bin/$1"
}
stand_in dpkg-query 'echo "not-installed"'
# apt-get tells the real one's refusal apart from the rest by a file that each case writes.
stand_in apt-get 'case $(cat '"$work"'/apt 2>/dev/null) in
    refuses) echo "E: Could not open lock file /var/lib/dpkg/lock-frontend - open (13: Permission denied)"; echo "E: are you root?"; exit 100 ;;
    no-lists) [[ $1 == update ]] && { echo "Err:1 http://deb.example bookworm InRelease"; exit 100; } ;;
esac
echo "apt-get $*"'

as_user() {
    local command=(env -i PATH="$work/bin" HOME="$work" bash -c "source '$common'; root='$work/tree'; need_packages pkg-a pkg-b")
    if ((EUID == 0)); then
        setpriv --reuid=65534 --regid=65534 --clear-groups "${command[@]}" </dev/null
    else
        "${command[@]}" </dev/null
    fi
}

check() {
    local name=$1 status=$2 expected=$3 actual
    rm -rf "$work/tree" && mkdir -m 777 "$work/tree"
    actual=$(as_user 2>&1)
    local got=$?
    if [[ $got != "$status" || $actual != "$expected" ]]; then
        echo "FAILED $name: status $got, said:"$'\n'"$actual"$'\n'"expected status $status and:"$'\n'"$expected"
        ((failures += 1))
    fi
}

by_root="bash: as root, run: apt-get install pkg-a pkg-b"
installing="Installing pkg-a pkg-b with sudo apt-get (its output: build/packages.log)"

rm -f "$work/bin/sudo"
check "no sudo" 2 "$by_root"

stand_in sudo 'echo "sudo: a password is required" >&2; exit 1'
check "sudo that asks for a password where none can be typed" 2 "$by_root"

stand_in sudo '[[ $1 == -n ]] && shift; [[ $1 == true ]] && exit 0; exec "$@"'
echo refuses >"$work/apt"
check "apt-get that refuses" 2 "$installing"$'\n'"$by_root"

echo no-lists >"$work/apt"
check "lists that cannot be fetched" 0 "$installing"$'\n'"Going on with the package lists as they are"

rm "$work/apt"
rm -rf "$work/tree" && mkdir -m 777 "$work/tree"
as_user 2>/dev/null && as_user 2>/dev/null
if [[ $(grep -c '^apt-get install -y --no-install-recommends pkg-a pkg-b$' "$work/tree/build/packages.log") != 2 ]]; then
    echo "FAILED the log keeps each install:"$'\n'"$(cat "$work/tree/build/packages.log")"
    ((failures += 1))
fi

echo "$((5 - failures)) passed, $failures failed"
((failures == 0))
