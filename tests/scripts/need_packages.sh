#!/usr/bin/env bash
# Runs scripts/common.sh's need_packages, and the scripts that use it, against stand-ins for sudo, apt-get and
# dpkg-query, as a user who is not root (through setpriv when the test itself runs as root), and checks what they say and
# what they add to the log.
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# A copy of the scripts that the other user can read wherever the clone lies.
mkdir "$work/clone"
cp -r "$root/scripts" "$root/.ci" "$work/clone/"
common=$work/clone/scripts/common.sh
failures=0 cases=0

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

# Runs need_packages, or the script at the path given, with standard input from a terminal if a second argument asks
# for one.
as_user() {
    local command=(env -i PATH="$work/bin" HOME="$work" bash)
    if [[ ${1:-} ]]; then
        command+=("$work/clone/$1")
    else
        command+=(-c "source '$common'; root='$work/tree'; need_packages pkg-a pkg-b")
    fi
    if ((EUID == 0)); then command=(setpriv --reuid=65534 --regid=65534 --clear-groups "${command[@]}"); fi
    if [[ ${2:-} ]]; then
        # script(1) gives it a terminal, and stands for the user's own with its line ends.
        script -qec "$(printf '%q ' "${command[@]}")" /dev/null </dev/null | tr -d '\r'
        return "${PIPESTATUS[0]}"
    fi
    "${command[@]}" </dev/null
}

# The case's name, the status and what it says, and which script runs, if not need_packages alone, and on what.
check() {
    local name=$1 status=$2 expected=$3 actual
    rm -rf "$work/tree" && mkdir -m 777 "$work/tree"
    actual=$(as_user "${4:-}" "${5:-}" 2>&1)
    local got=$?
    if [[ $got != "$status" || $actual != "$expected" ]]; then
        echo "FAILED $name: status $got, said:"$'\n'"$actual"$'\n'"expected status $status and:"$'\n'"$expected"
        ((failures += 1))
    fi
    ((cases += 1))
}

# One line that also works on a fresh machine, whose package lists are empty.
by_root="bash: install the missing packages as root, then try again: apt-get update && apt-get install pkg-a pkg-b"
installing="Installing pkg-a pkg-b, which bash needs, with sudo apt-get (its output: build/packages.log)"

rm -f "$work/bin/sudo"
check "no sudo" 2 "$by_root"

# A script names itself by its path, and all that its whole run needs at once, not only what it asks for first.
scripts=(
    "scripts/test" "${native_packages[*]} ${test_packages[*]}"
    "scripts/run" "${native_packages[*]}"
    "scripts/hostile" "${native_packages[*]}"
    "scripts/check-byte-orders" "${native_packages[*]} ${cross_packages[*]} ${emulator_packages[*]}"
    ".ci/run" "${native_packages[*]} ${cross_packages[*]} ${emulator_packages[*]} ${test_packages[*]} clang-format-14 python3"
)
for ((i = 0; i < ${#scripts[@]}; i += 2)); do
    check "${scripts[i]} without sudo" 2 "${scripts[i]}: install the missing packages as root, then try again: \
apt-get update && apt-get install ${scripts[i + 1]}" "${scripts[i]}"
done

# A password, once typed, holds for the rest of the run.
stand_in sudo 'case $1 in
    -v) echo "[sudo] password:" >&2 ;;
    -n) [[ $2 == true ]] && { echo "sudo: a password is required" >&2; exit 1; }; shift; exec "$@" ;;
esac'
check "sudo that asks for a password where none can be typed" 2 "$by_root"
check "sudo that asks for a password at a terminal" 0 "$installing"$'\n'"[sudo] password:" "" terminal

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

echo "$((cases + 1 - failures)) passed, $failures failed"
((failures == 0))
