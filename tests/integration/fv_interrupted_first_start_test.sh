#!/usr/bin/env bash
# The program's first start killed at growing delays, as fvctl init is: whatever
# the kill leaves, fvctl db check passes or fails with its message (never
# crashes), and the next start reaches the main window over a sound file.
set -u
harness=$1
fvctl=$2
appserver=$3
. "$(dirname "$0")/appserver.sh"
# The main window logs in to the session service in the background.
export FV_SERVER="127.0.0.1:$port:$session" QT_QPA_PLATFORM=offscreen

check() { # after what, then whether a failure is allowed
  "$fvctl" db check > "$work/check.out" 2>&1
  local rc=$?
  if [ "$rc" = 0 ]; then
    grep -qx ok "$work/check.out" || fail "check output $1: $(cat "$work/check.out")"
  elif [ "$rc" != 1 ] || [ "$2" != may-fail ] || [ ! -s "$work/check.out" ]; then
    fail "check $1 ended with $rc: $(cat "$work/check.out")"
  fi
}

completed=0
# Short steps first, then every 40 ms until a start reaches its main window.
for delay_ms in 0 1 2 5 10 20 35 50 75 $(seq 100 40 3000); do
  export FV_HOME="$work/home-$delay_ms"
  "$harness" > "$work/start.out" 2>&1 &
  pid=$!
  sleep "$(awk -v ms="$delay_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rc=$?
  [ "$rc" = 0 ] && completed=1
  [ -e "$FV_HOME/DB/fvdb.3db" ] && check "after a kill at ${delay_ms} ms" may-fail
  timeout 20 "$harness" > "$work/start.out" 2>&1 || fail "second start after a kill at ${delay_ms} ms: $(tail -3 "$work/start.out")"
  check "after the second start (kill at ${delay_ms} ms)" must-pass
  [ "$(ls "$FV_HOME/DB")" = "fvdb.3db" ] || fail "left in the folder after a kill at ${delay_ms} ms: $(ls "$FV_HOME/DB")"
  [ "$completed" = 1 ] && break
done
[ "$completed" = 1 ] || fail "the first start never reached its main window, even with the longest delay"
exit $((failures > 0))
