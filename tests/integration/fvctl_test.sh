#!/usr/bin/env bash
# fvctl init and fvctl db check, run as support staff would.
set -u
fvctl=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FV_HOME="$work/home" XDG_CONFIG_HOME="$work/config"
failures=0
check() { # description, expected exit code, command...
  local what=$1 expected=$2; shift 2
  "$@" >"$work/out" 2>"$work/err"; local rc=$?
  if [ "$rc" != "$expected" ]; then
    echo "FAIL: $what (exit $rc, expected $expected)"; cat "$work/out" "$work/err"; failures=$((failures + 1))
  fi
}
contains() { # description, file, text
  grep -qF -- "$3" "$2" || { echo "FAIL: $1: '$3' not in"; cat "$2"; failures=$((failures + 1)); }
}

check "check before init" 1 "$fvctl" db check
contains "missing file named" "$work/err" "fvdb.3db"
check "init" 0 "$fvctl" init
[ -f "$FV_HOME/DB/fvdb.3db" ] || { echo "FAIL: no database file"; failures=$((failures + 1)); }
head -c 15 "$FV_HOME/DB/fvdb.3db" | grep -q "SQLite format" && { echo "FAIL: file not encrypted"; failures=$((failures + 1)); }
check "second init refuses" 1 "$fvctl" init
check "db check" 0 "$fvctl" db check
contains "integrity ok" "$work/out" "ok"
mkdir -p "$XDG_CONFIG_HOME/Quorindal"
printf '[Geral]\nBancoDados\\Chave=outra\n' > "$XDG_CONFIG_HOME/Quorindal/KTR_FV.conf"
check "wrong key" 1 "$fvctl" db check
contains "wrong key message" "$work/err" "chave de acesso"

# An empty or cut-short file is reported by name, never taken for a new database.
rm -f "$XDG_CONFIG_HOME/Quorindal/KTR_FV.conf"
for content in "" "SQLite format 3"; do
  printf '%s' "$content" > "$FV_HOME/DB/fvdb.3db"
  check "db check of a damaged file" 1 "$fvctl" db check
  contains "damaged file named" "$work/err" "O banco de dados \"$FV_HOME/DB/fvdb.3db\" está vazio ou danificado"
  check "init over a damaged file" 1 "$fvctl" init
  contains "init explains the damaged file" "$work/err" "está vazio ou danificado"
  contains "init says what to do" "$work/err" "Renomeie ou remova"
  [ "$(cat "$FV_HOME/DB/fvdb.3db")" = "$content" ] || { echo "FAIL: damaged file changed"; failures=$((failures + 1)); }
done
rm "$FV_HOME/DB/fvdb.3db"
check "init after removing the damaged file" 0 "$fvctl" init
check "db check of the new file" 0 "$fvctl" db check
[ "$(stat -c %a "$FV_HOME/DB/fvdb.3db")" = 600 ] || { echo "FAIL: mode $(stat -c %a "$FV_HOME/DB/fvdb.3db")"; failures=$((failures + 1)); }
check "customers search before the first load" 1 "$fvctl" customers search ana
contains "customers search names the missing table" "$work/err" "cp"
check "customers search without text" 2 "$fvctl" customers search
# db query: a statement it refuses is never compiled on the keyed file, so the
# cipher's pragmas, in any spelling, leave the file needing its key.
check "db query reads" 0 "$fvctl" db query "SELECT count(*) AS n FROM versao"
contains "db query answers JSON" "$work/out" '{"columns":["n"],"rows":[[1]]}'
plain_reads() { /usr/bin/python3 -c 'import sqlite3,sys; sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM sqlite_master")' \
  "$FV_HOME/DB/fvdb.3db" 2>/dev/null; }
while IFS= read -r probe; do
  rm -f "$FV_HOME/DB/fvdb.3db"
  check "init before: $probe" 0 "$fvctl" init
  check "db query refuses: $probe" 1 "$fvctl" db query "$probe"
  check "the file opens with its key after: $probe" 0 "$fvctl" db check
  plain_reads && { echo "FAIL: the file opens without its key after: $probe"; failures=$((failures + 1)); }
done <<'PROBES'
PRAGMA rekey=''
PRAGMA rekey='x'
PRAGMA hexrekey=''
pragma main.REKEY = ''
/* x */ PRAGMA "rekey"=''
SELECT 1; PRAGMA rekey=''
SELECT * FROM pragma_rekey('')
SELECT sqlite3mc_config('cipher', 'rc4')
ATTACH 'copia.db' AS copia KEY ''
PROBES
check "db query refuses a write" 1 "$fvctl" db query "WITH x AS (SELECT 1) DELETE FROM versao"
contains "the refusal says what is accepted" "$work/err" "Só é aceita uma única instrução de leitura (SELECT)."

# An endless statement stops at the time limit (given, or the default), and
# rows are written as they come instead of gathered: the endless row set
# reaches its reader while it runs, and the process stays small.
endless_count="WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r"
endless_rows="WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n, printf('%.200c', 'x') FROM r"
check "an endless count stops at --timeout" 1 timeout 30 "$fvctl" db query --timeout 1 "$endless_count"
contains "the time limit is named" "$work/err" "passou do tempo limite de 1 s"
check "endless rows stop at the default limit, in little memory" 1 \
  bash -c 'ulimit -v 1500000; exec timeout 30 "$1" db query "$2" > /dev/null' - "$fvctl" "$endless_rows"
contains "the default time limit is named" "$work/err" "passou do tempo limite de 5 s"
timeout 30 "$fvctl" db query --timeout 20 "$endless_rows" 2>/dev/null | head -c 1000000 > "$work/head"
[ "$(wc -c < "$work/head")" = 1000000 ] || { echo "FAIL: no rows while the statement ran"; failures=$((failures + 1)); }
check "a time limit that is not a number" 2 "$fvctl" db query --timeout nada "SELECT 1"
check "a time limit of zero" 2 "$fvctl" db query --timeout 0 "SELECT 1"

# The causes go to the program's log with their time, level and module, as
# well as to standard error; the file is the user's alone, and no key or
# password given reaches it.
log="$FV_HOME/Log/fv.log"
stamp='^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}(Z|[+-][0-9]{2}:[0-9]{2}) '
logged() { # description, extended regular expression after the time
  grep -qE -- "$stamp$2" "$log" 2>/dev/null || { echo "FAIL: $1: '$2' not in the log"; cat "$log"; failures=$((failures + 1)); }
}
rm -rf "$FV_HOME/Log"
check "a search on a table the device does not have" 1 "$fvctl" customers search ana
contains "the cause on standard error" "$work/err" "no such table: cp"
logged "the search's cause" 'warning \[store\] Não foi possível consultar o Banco de Dados\. - no such table: cp$'
[ "$(stat -c %a "$log")" = 600 ] || { echo "FAIL: log mode $(stat -c %a "$log")"; failures=$((failures + 1)); }
check "db query refuses a new key" 1 "$fvctl" db query "SELECT 1; PRAGMA rekey='chave-nova-77'"
logged "the refusal" 'warning \[ctl\] db query: statement refused: PRAGMA rekey$'
check "db query refuses a key by its leading words" 1 "$fvctl" db query "pragma key chave-nova-78"
check "a server that is not there" 1 "$fvctl" remote ping --server 127.0.0.1:1 --password senha-dada-55
logged "the failed call" 'warning \[remote\] DSAdmin\.GetPlatformName not answered: .*127\.0\.0\.1:1'
for secret in chave-nova-77 CHAVE-NOVA-78 senha-dada-55 'Vdz#KtrFv!2019'; do
  grep -qiF -- "$secret" "$log" && { echo "FAIL: '$secret' in the log"; failures=$((failures + 1)); }
done
[ "$(grep -c . "$log")" = 4 ] || { echo "FAIL: not one line per failure"; cat "$log"; failures=$((failures + 1)); }

check "unknown command" 2 "$fvctl" nada
check "help" 0 "$fvctl" --help
contains "help lists db check" "$work/out" "db check"
exit $((failures > 0))
