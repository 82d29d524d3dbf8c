#!/usr/bin/env bash
# Installs the Debian packages that keylark's build and tests need, when any
# is missing. As root it uses apt-get; otherwise it prints the command to run.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev
          libgmock-dev libbenchmark-dev libvterm-dev libasound2-dev libsqlite3-dev clang libclang-rt-14-dev
          tmux dpkg-dev)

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
