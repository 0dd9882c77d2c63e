#!/usr/bin/env bash
# fvctl init killed at growing delays: each kill leaves either no database file
# (and a later init then works) or a complete one, never a file that blocks the
# program.
set -u
fvctl=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

completed=0
# Short steps first, then every 60 ms until a run completes, so that kills land
# while the file is built, around its rename and while it is opened afterwards.
for delay_ms in 0 1 2 5 10 20 35 50 75 $(seq 100 60 10000); do
  export FV_HOME="$work/home-$delay_ms"
  db="$FV_HOME/DB/fvdb.3db"
  "$fvctl" init > "$work/init.out" 2>&1 &
  pid=$!
  sleep "$(awk -v ms="$delay_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rc=$?
  if [ "$rc" = 0 ]; then completed=1; fi
  if [ -e "$db" ]; then
    "$fvctl" db check > "$work/check.out" 2>&1 || fail "after a kill at ${delay_ms} ms the file is there but unusable: $(cat "$work/check.out")"
  else
    [ "$rc" != 0 ] || fail "init reported success at ${delay_ms} ms without a file"
    "$fvctl" init > "$work/init.out" 2>&1 || fail "init after a kill at ${delay_ms} ms: $(cat "$work/init.out")"
    "$fvctl" db check > "$work/check.out" 2>&1 || fail "check after a kill at ${delay_ms} ms: $(cat "$work/check.out")"
    [ "$(ls "$FV_HOME/DB")" = "fvdb.3db" ] || fail "left in the folder after a kill at ${delay_ms} ms: $(ls "$FV_HOME/DB")"
  fi
  grep -qx ok "$work/check.out" || fail "check output at ${delay_ms} ms: $(cat "$work/check.out")"
  [ "$completed" = 1 ] && break
done
[ "$completed" = 1 ] || fail "init never completed, even with the longest delay"

# A creation after a killed one drops the half-built file it left.
export FV_HOME="$work/home-stale"
mkdir -p "$FV_HOME/DB"
head -c 5000 /dev/urandom > "$FV_HOME/DB/fvdb.3db.novo-abcd1234"
"$fvctl" init > "$work/init.out" 2>&1 || fail "init over a stale build: $(cat "$work/init.out")"
[ "$(ls "$FV_HOME/DB")" = "fvdb.3db" ] || fail "folder after init: $(ls "$FV_HOME/DB")"
exit $((failures > 0))
