#!/usr/bin/env bash
# Runs the fuzz targets of the "fuzz" preset (build-fuzz/fuzz/), all at once,
# each for the given number of seconds (default: FUZZ_SECONDS, else 300),
# starting from the checked-in seeds in tests/fuzz/corpus/<target>/. The
# fuzzer works on a temporary copy of the seeds, so the checked-in corpus is
# never written; logs and the inputs of any crash go to build-fuzz/fuzz-runs/.
# Fails when any target finds a crash, a leak, a timeout or a broken property.
#
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-300}}
[ $# -gt 0 ] && shift
# libFuzzer takes 0 as "no limit"; a run here always ends.
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz.sh: the seconds must be a whole number from 1 up, not '$seconds'" >&2
    exit 2
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(lesson_file_fuzz key_decoder_fuzz text_screen_fuzz number_text_fuzz)

bin=build-fuzz/fuzz
runs=build-fuzz/fuzz-runs
mkdir -p "$runs"
work=$(mktemp -d "$runs/corpus.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The longest input each target gets: lesson files beyond the reader's
# 4096-byte buffer, a float's four bytes.
max_len() {
    case "$1" in
        lesson_file_fuzz) echo 12000 ;;
        number_text_fuzz) echo 4 ;;
        text_screen_fuzz) echo 1024 ;;
        *) echo 4096 ;;
    esac
}

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
declare -A pids
for target in "${targets[@]}"; do
    if [ ! -x "$bin/$target" ]; then
        echo "fuzz.sh: $bin/$target is not built (cmake --preset fuzz && cmake --build --preset fuzz)" >&2
        exit 2
    fi
    mkdir -p "$work/$target"
    cp tests/fuzz/corpus/"$target"/* "$work/$target/"
    "$bin/$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=10 \
        -artifact_prefix="$runs/$target-" -print_final_stats=1 "$work/$target" \
        >"$runs/$target.log" 2>&1 &
    pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
    if wait "${pids[$target]}"; then
        done_line=$(grep -m1 '^Done ' "$runs/$target.log" || true)
        echo "fuzz $target: ${done_line:-done}, no failure"
    else
        failed=1
        echo "fuzz $target: FAILED; log $runs/$target.log, inputs $runs/$target-*" >&2
        tail -n 40 "$runs/$target.log" >&2
    fi
done
exit $failed
