# Sourced by the other scripts: where the project is, and how to get the Debian packages that they need.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# NANDGANG_JOBS caps the parallel compilers and test shards, for a machine shared with other work.
jobs=$(getconf _NPROCESSORS_ONLN)
if command -v nproc >/dev/null; then jobs=$(nproc); fi
jobs=${NANDGANG_JOBS:-$jobs}

native_packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libtomlplusplus-dev)
cross_packages=(g++-powerpc-linux-gnu)
emulator_packages=(qemu-user googletest)
test_packages=(mtd-utils)

# The script's name in what it says: its path in the project, as in scripts/run and .ci/run.
script_name=$(basename "$0")
if [[ $0 == */* ]]; then
    script_path=$(cd "$(dirname "$0")" && pwd)/$script_name
    [[ $script_path != "$root"/* ]] || script_name=${script_path#"$root"/}
fi

die() {
    echo "$script_name: $*" >&2
    exit 2
}

# Installs those of the packages that are missing, as root or else with sudo, and says so in a line, before sudo asks
# for a password. What the package manager prints is added to build/packages.log. Without apt it can only say what is
# needed, and without the rights to install, the one line to run as root. A script asks once for all that it needs.
need_packages() {
    if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
        echo "There is no apt here. This needs the equivalents of these Debian packages: $*" >&2
        return
    fi

    local package missing=() as_root=() log=$root/build/packages.log
    for package in "$@"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] || missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0

    # The lists come first: those of a fresh machine are empty.
    local by_root="install the missing packages as root, then try again: apt-get update && apt-get install ${missing[*]}"
    if ((EUID != 0)); then
        command -v sudo >/dev/null || die "$by_root"
        # A password can only be typed at a terminal.
        sudo -n true 2>/dev/null || [[ -t 0 ]] || die "$by_root"
        as_root=(sudo -n)
    fi
    echo "Installing ${missing[*]}, which $script_name needs, with ${as_root:+sudo }apt-get" \
        "(its output: build/packages.log)" >&2
    # After the line that says what it is for; the password then holds for the commands below.
    if ((EUID != 0)) && ! sudo -n true 2>/dev/null; then sudo -v || die "$by_root"; fi
    mkdir -p "$root/build"
    echo "== $(date '+%F %T') apt-get install ${missing[*]}" >>"$log"
    if ! "${as_root[@]}" apt-get update >>"$log" 2>&1; then
        refused "$log" && die "$by_root"
        echo "Going on with the package lists as they are" >&2
    fi
    if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" \
        >>"$log" 2>&1; then
        refused "$log" && die "$by_root"
        tail -n 20 "$log" >&2
        die "the packages could not be installed; build/packages.log has all that apt-get said"
    fi
}

# Whether the last lines of the log are sudo or apt-get refusing this user.
refused() {
    tail -n 5 "$1" | grep -q -i -e 'are you root' -e 'permission denied' -e 'password is required' -e 'not in the sudoers' \
        -e 'not allowed to' -e 'may not run sudo'
}

# Sets `packages` to those that the build of a preset needs.
packages_of() {
    case $1 in
        release | sanitize) packages=("${native_packages[@]}") ;;
        powerpc) packages=("${native_packages[@]}" "${cross_packages[@]}" "${emulator_packages[@]}") ;;
        mpc850) packages=(cmake ninja-build "${cross_packages[@]}") ;;
        *) die "unknown preset '$1': use release, sanitize, powerpc or mpc850" ;;
    esac
}

# Gets what a preset needs, and sets up build/PRESET unless that has been done.
configure() {
    local packages
    packages_of "$1"
    need_packages "${packages[@]}"
    [[ ! -f $root/build/$1/build.ninja ]] || return 0

    echo "Setting up build/$1" >&2
    local output
    output=$(cd "$root" && cmake --preset "$1" --log-level=WARNING 2>&1) || {
        echo "$output" >&2
        die "CMake could not set up build/$1"
    }
    # Warnings, without the preset's variables and the lines of progress.
    grep -v -E -e '^Preset CMake variables:$' -e '^  [A-Z_]+(:[A-Z]+)?=' -e '^-- ' -e '^$' <<<"$output" >&2 || true
}

# Builds targets of a preset that has been set up, in a line of its own: the build's output goes to a log file, whose
# end follows after a failure. Ninja cannot tell beforehand whether there is work, since CMake checks its globs first.
build_quietly() {
    local preset=$1 log=$2
    shift 2
    echo "Bringing $* in build/$preset up to date (the build's output: ${log#"$root"/})" >&2
    cmake --build "$root/build/$preset" --parallel "$jobs" --target "$@" >"$log" 2>&1 || {
        tail -n 30 "$log" >&2
        die "the build failed; ${log#"$root"/} has all its output"
    }
}

# The project's C++ files that match the find(1) tests given, each followed by a NUL.
find_sources() {
    find "$root" \( -path "$root/build" -o -path "$root/.git" \) -prune -o -type f \( "$@" \) -print0
}
