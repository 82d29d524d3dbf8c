#!/usr/bin/env bash
# Writes cmake/hot-functions.txt: the functions of keylark that a plain drill
# runs, hottest first, as callgrind counts them in a drill of the given
# build's program (default: build/bin/keylark). The drill, in a detached
# tmux of 80x25: the start-up screen, Enter, the first line's first ten
# keys with a wrong one among them (a tone, on a null ALSA device), F1 and
# F1 again, ESC, Enter on the farewell screen, and the run recorded in a
# temporary history.
#
# The link gathers these functions at the front of the program's code
# (KEYLARK_HOT_ORDER in CMakeLists.txt), so that a drill maps a few 64 KiB
# stretches of code rather than nearly all of them. Run this again after the
# drill's code has changed much: a stale list only costs memory, never
# correctness (functions it does not name are placed after the ones it does).
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build}/bin/keylark")
out=cmake/hot-functions.txt
fail() { echo "hot-functions: $*" >&2; exit 1; }
for tool in valgrind callgrind_annotate tmux; do
  command -v "$tool" >/dev/null || fail "$tool is missing (Debian: valgrind, tmux)"
done
[ -x "$binary" ] || fail "no program at $binary (build it first)"

work=$(mktemp -d)
server=keylark-hot-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp lessons/keylrk.dta "$work/keylrk.dta"
printf 'pcm.!default { type null }\n' >"$work/asound.conf"

# The screen's text, row by row.
screen() { tmux -L "$server" capture-pane -p -t drill; }
# Waits up to 60 s (the program runs slowly under callgrind) for text.
await() {
  for _ in $(seq 600); do
    screen | grep -qF "$1" && return 0
    sleep 0.1
  done
  fail "the drill never showed \"$1\""
}
keys() { tmux -L "$server" send-keys -t drill "$@"; sleep 0.3; }

tmux -L "$server" -f /dev/null new-session -d -s drill -x 80 -y 25 -c "$work" \
  env -i PATH="$PATH" HOME="$work" XDG_STATE_HOME="$work/state" ALSA_CONFIG_PATH="$work/asound.conf" \
  TERM=xterm-256color LANG=C.UTF-8 \
  valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/callgrind.out" "$binary"
await " to Begin"
keys Enter
await "TYPE THE FOLLOWING"
line=$(screen | sed -n 14p | sed 's/^ *//')
for i in $(seq 0 9); do
  key=${line:$i:1}
  [ "$i" -eq 4 ] && key='#'
  keys -l "$key"
done
keys F1
keys F1
keys Escape
await "HIT"
keys Enter
for _ in $(seq 600); do
  tmux -L "$server" has-session -t drill 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/callgrind.out" ] || fail "callgrind wrote nothing"
[ -f "$work/state/keylark/history.sqlite3" ] || fail "the run was not recorded"

# Every function of the program with a count, hottest first, by its symbol.
callgrind_annotate --threshold=100 "$work/callgrind.out" |
  grep -F "[$binary]" |
  sed -E 's/^ *[0-9,]+ \([ 0-9.]+%\) +//; s/ \[[^]]*\]$//; s/^[^:]*://' |
  grep -E '^[A-Za-z_][A-Za-z0-9_.$]*$' >"$work/hot.txt" || true
[ -s "$work/hot.txt" ] || fail "no function of $binary in callgrind's counts"
mv "$work/hot.txt" "$out"
echo "hot-functions: $(wc -l <"$out") functions in $out"
