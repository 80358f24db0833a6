#!/usr/bin/env bash
# The match runner from its command line: record, check and replay a match in both recording
# forms, a packed rule file, and refused keys, recordings and arguments.
# Usage: qerun_test.sh QERUN WORK_FOLDER
set -euo pipefail
run=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() { echo "qerun test: $*" >&2; exit 1; }
# Runs the runner and checks its exit status and, when given, a text of its error output.
expect() {
  local status=$1 text=$2
  shift 2
  local got=0
  "$run" "$@" >out.txt 2>err.txt || got=$?
  [ "$got" -eq "$status" ] || fail "qerun $* exited $got, not $status: $(cat err.txt)"
  [ -z "$text" ] || grep -qF -- "$text" err.txt || fail "qerun $* did not say '$text': $(cat err.txt)"
}

"$run" --demo-rules demo.qpf --timing instant
expect 0 "" demo.qpf --simple-field --seed 7 --random-keys 3 --limit 60000 --record game.rec --check-replay
played=$(cat out.txt)
case "$played" in lost\ score*|won\ score*|running\ score*) ;; *) fail "summary line: $played" ;; esac

# The replay data, the bare stream cut from it, and the same from a packed rule file.
expect 0 "" demo.qpf --simple-field --limit 60000 --replay game.rec --state-check
[ "$(cat out.txt)" = "$played" ] || fail "replay: $(cat out.txt) is not $played"
tail -c +21 game.rec >game.stream
expect 0 "" demo.qpf --simple-field --limit 60000 --replay game.stream --state-check
[ "$(cat out.txt)" = "$played" ] || fail "stream replay: $(cat out.txt) is not $played"
perl -0777 -pe 's/(.)/chr(255 - ord($1))/gse' demo.qpf >demo.gvr
expect 0 "" demo.gvr --simple-field --limit 60000 --replay game.rec --state-check
[ "$(cat out.txt)" = "$played" ] || fail "packed rules: $(cat out.txt) is not $played"
# A plain replay skips the state check and says so; the game is the same. --time reports it.
expect 0 "" demo.qpf --simple-field --limit 60000 --replay game.rec --time
[ "$(cat out.txt)" = "$(echo "$played" | sed -E 's/ state [0-9a-f]{16} / state off /')" ] ||
  fail "unchecked replay: $(cat out.txt)"
grep -qE '^qerun: compute_us [0-9]+ peak_kb [0-9]+$' err.txt || fail "--time: $(cat err.txt)"

# Replay data whose stream header is refused plays no keys at all; such a bare stream, which
# would leave the seed unknown, is refused.
expect 0 "" demo.qpf --simple-field --seed 7 --limit 60000 --state-check
nokeys=$(cat out.txt)
perl -0777 -pe 's/^(.{21})./${1}\x06/s' game.rec >version6.rec
expect 0 "" demo.qpf --simple-field --limit 60000 --replay version6.rec --state-check
[ "$(cat out.txt)" = "$nokeys" ] || fail "refused header played keys: $(cat out.txt)"
tail -c +21 version6.rec >version6.stream
expect 1 "is not a recording" demo.qpf --replay version6.stream

# Keys from a timeline text.
printf '# left, then hard drop\n0 1\n200 0x20\n400 0\n' >keys.txt
expect 0 "" demo.qpf --simple-field --keys keys.txt --limit 2000 --record keys.rec --check-replay

# Refused input.
head -c 30 game.rec >cut.rec
expect 1 "is not a recording" demo.qpf --replay cut.rec
printf 'not a recording' >text.rec
expect 1 "is not a recording" demo.qpf --replay text.rec
# Built-in recorded game files: of their size, but scrambled nothing (their replay header is
# noise once unscrambled), or with no byte order; one byte longer is larger than either form.
head -c 164101 /dev/zero >zero.qvr
expect 1 "is not a recording" demo.qpf --replay zero.qvr
{ printf '\002'; head -c 164100 /dev/zero; } >order.qvr
expect 1 "is not a recording" demo.qpf --replay order.qvr
head -c 164102 /dev/zero >long.qvr
expect 1 "is larger than 164101 bytes" demo.qpf --replay long.qvr
printf '0 1\n16 300\n' >bad.txt
expect 1 "line 2: expected an input byte" demo.qpf --keys bad.txt
expect 1 "missing.txt: No such file or directory" demo.qpf --keys missing.txt
expect 1 "QPF2" keys.txt
expect 1 "unknown argument" demo.qpf --fast
expect 1 "--seed takes a decimal number from 0 to 65535, not '65536'" demo.qpf --seed 65536
expect 1 "exclude each other" demo.qpf --keys keys.txt --random-keys 1
echo "qerun test: passed"
