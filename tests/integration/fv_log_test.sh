#!/usr/bin/env bash
# The program itself writes its causes to Log/fv.log in the program folder: a
# start over a damaged database file logs why the login box names the
# database unavailable (the box then waits for a user; the test ends it).
set -u
harness=$1
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export FV_HOME="$work/home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$FV_HOME/DB"
printf 'SQLite format 3' > "$FV_HOME/DB/fvdb.3db"
log="$FV_HOME/Log/fv.log"
"$harness" > "$work/out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  grep -q 'não disponível' "$log" 2>/dev/null && break
  sleep 0.1
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=
stamp='^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}(Z|[+-][0-9]{2}:[0-9]{2}) '
grep -qE "${stamp}warning \[shell\] Banco de dados local não disponível: O banco de dados \"$FV_HOME/DB/fvdb.3db\" está vazio ou danificado" \
  "$log" 2>/dev/null || fail "the cause is not in the log: $(cat "$log" 2>/dev/null) $(cat "$work/out")"
[ "$(stat -c %a "$log" 2>/dev/null)" = 600 ] || fail "log mode $(stat -c %a "$log" 2>/dev/null)"
grep -q 'não disponível' "$work/out" && fail "the cause went to standard error too"
grep -qF 'Vdz#KtrFv!2019' "$log" && fail "the database key is in the log"
exit $((failures > 0))
