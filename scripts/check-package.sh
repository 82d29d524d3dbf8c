#!/usr/bin/env bash
# Builds keylark's Debian package from a build folder (default: build) into its
# package/ folder, unpacks it into a temporary root with dpkg-deb and starts
# the unpacked program once in a pseudo-terminal, through the package test of
# the end-to-end suite. The test's own summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

cmake --build "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -f "$build"/package/*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build/package"
debs=("$build"/package/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "check-package: expected one .deb in $build/package" >&2
  exit 1
fi
deb=${debs[0]}
echo "Built $deb"
dpkg-deb --field "$deb" Package Version Architecture Section Depends
dpkg-deb --contents "$deb"

dpkg-deb -x "$deb" "$work/root"
KEYLARK_PACKAGE_ROOT="$work/root" "$build/bin/keylark_e2e_tests" --gtest_filter='PackageEndToEnd.*'
