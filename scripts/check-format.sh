#!/usr/bin/env bash
# Checks that every C++ source the project tracks is laid out as .clang-format
# says; prints the files that are not and fails. `scripts/check-format.sh --fix`
# lays them out instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (Debian package: clang-format)" >&2
  exit 1
fi

mapfile -t sources < <(git ls-files '*.cpp' '*.hpp')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${sources[@]}"
  exit 0
fi

unformatted=()
for source in "${sources[@]}"; do
  if ! clang-format --dry-run --Werror "$source" >/dev/null 2>&1; then
    unformatted+=("$source")
  fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check-format: not laid out as .clang-format says (scripts/check-format.sh --fix):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "check-format: ${#sources[@]} sources laid out as .clang-format says"
