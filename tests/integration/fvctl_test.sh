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
check "unknown command" 2 "$fvctl" nada
check "help" 0 "$fvctl" --help
contains "help lists db check" "$work/out" "db check"
exit $((failures > 0))
