#!/usr/bin/env bash
# Installs the Debian packages a task of keylark's build needs, when any is
# missing:
#   run      the program alone: compiler, CMake, Ninja, pkg-config, gzip, the
#            lld linker and the development files of terminfo, ALSA, SQLite
#            and libxkbcommon (with libxkbregistry), and xkb-data, the
#            keyboard layouts
#   package  that, and dpkg-dev for Debian's build flags and the package's
#            library dependencies
#   test     all of that, and what the tests, fuzzing, benchmarks, the
#            checks of the package and make tidy use
# As root it uses apt-get; otherwise it prints the command to run and stops.
# Where there is no apt-get or dpkg-query (not Debian or a derivative), it
# prints the Debian names of what the build needs and leaves the rest to the
# build, which names whatever it cannot find.
set -euo pipefail

run=(g++ cmake ninja-build pkg-config gzip lld libncurses-dev libasound2-dev libsqlite3-dev
     libxkbcommon-dev libxkbregistry-dev xkb-data)
package=(dpkg-dev)
test=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang libclang-rt-dev
      tmux lintian mandoc wamerican clang-format clang-tidy)

case "${1:-}" in
  run) packages=("${run[@]}") ;;
  package) packages=("${run[@]}" "${package[@]}") ;;
  test) packages=("${run[@]}" "${package[@]}" "${test[@]}") ;;
  *)
    echo "usage: $0 run|package|test" >&2
    exit 2
    ;;
esac

if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  echo "install-deps: no apt-get or dpkg-query here, so nothing is installed." >&2
  echo "keylark's build ($1) needs what these Debian packages bring: ${packages[*]}" >&2
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "keylark needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
