#!/usr/bin/env bash
# Makes keylark's Debian package and checks it, in this order:
#  1. the package from its own build (the "package" presets) in build/package,
#     with dependencies on libsqlite3-0 and libasound2, which the program
#     opens by name;
#  2. NEWS, the package's changelog: its first entry is of the package's version;
#  3. the manual page: mandoc -Tlint has nothing to report;
#  4. lintian --pedantic: no error and no warning (any other tags are shown);
#  5. a second build of the same sources, in another folder, makes a package
#     of the very same bytes;
#  6. the package unpacked with dpkg-deb into build/package/root and its
#     program started once in a pseudo-terminal, by the package test of a
#     build folder (default: build). The test's summary closes the output.
# The unpacked root is left in place, so that the build's whole test run
# (make test) runs the package test against it again, as one of its own:
#   KEYLARK_PACKAGE_ROOT=build/package/root ctest --preset default
set -euo pipefail
cd "$(dirname "$0")/.."
tests=${1:-build}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The root a check left earlier goes first, so that a check that fails
# leaves none.
root=build/package/root
rm -rf "$root"
step() { printf '\n== check-package: %s\n' "$*"; }
fail() { echo "check-package: $*" >&2; exit 1; }
for tool in dpkg-deb dpkg-parsechangelog lintian mandoc; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done

step "the package"
rm -f build/package/*.deb
cmake --preset package >/dev/null
cmake --build --preset package
cpack --preset package
debs=(build/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in build/package"
deb=${debs[0]}
dpkg-deb --field "$deb" Package Version Architecture Section Depends Maintainer
dpkg-deb --contents "$deb"
# SQLite and ALSA are opened when first needed, not linked: no tool finds
# them in the program, and the package must name them all the same.
depends=$(dpkg-deb --field "$deb" Depends)
for library in "libsqlite3-0 (>= " "libasound2 (>= "; do
  [[ "$depends" == *"$library"* ]] ||
    fail "the package does not depend on ${library%% *}, which keylark opens when it needs it: $depends"
done

step "NEWS"
version=$(dpkg-deb --field "$deb" Version)
news_version=$(dpkg-parsechangelog -l NEWS -S Version)
[ "$news_version" = "$version" ] ||
  fail "the first entry of NEWS is of version $news_version; the package is $version"
echo "NEWS begins with version $version"

step "the manual page"
mandoc -Tlint -W style docs/keylark.1 || fail "mandoc -Tlint found the faults above in docs/keylark.1"
echo "mandoc -Tlint: nothing to report"

step "lintian"
lintian --pedantic --display-info --fail-on error,warning "$deb" ||
  fail "lintian reports an error or a warning (above)"
echo "lintian --pedantic: no error, no warning"

step "the same bytes from a second build"
cmake --preset package -B "$work/again" >/dev/null
cmake --build "$work/again" >/dev/null
cpack --config "$work/again/CPackConfig.cmake" -B "$work/again/package" >/dev/null
again=$work/again/package/$(basename "$deb")
if ! cmp "$deb" "$again"; then
  diff <(dpkg-deb --contents "$deb") <(dpkg-deb --contents "$again") || true
  diff <(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./md5sums) \
       <(dpkg-deb --ctrl-tarfile "$again" | tar -xO ./md5sums) || true
  fail "two builds of the same sources made different packages"
fi
echo "$(basename "$deb"): the same bytes from build-package and a second build folder"

step "the unpacked program"
dpkg-deb -x "$deb" "$root"
KEYLARK_PACKAGE_ROOT="$PWD/$root" "$tests/bin/keylark_package_tests"
