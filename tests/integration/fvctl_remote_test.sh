#!/usr/bin/env bash
# fvctl remote ... against the reference server, started here on free ports.
set -u
fvctl=$1
appserver=$2
. "$(dirname "$0")/appserver.sh"
methods="--server 127.0.0.1:$port"

"$fvctl" remote ping $methods > "$work/out" 2>&1 || fail "ping"
grep -q "online: win32" "$work/out" || fail "ping output: $(cat "$work/out")"
"$fvctl" remote login --session-server "127.0.0.1:$session" > "$work/out" 2>&1 || fail "login"
grep -qE "^sessão [0-9]+\.[0-9]+\.[0-9]+, duração 1200000 ms" "$work/out" || fail "login output: $(cat "$work/out")"
"$fvctl" remote get-tabela _VENDEDORUFS 002 $methods > "$work/out" 2>&1 || fail "get-tabela"
grep -q "Select \* from vendedorUF where Vendedor = '002'" "$work/out" || fail "statement not printed"
grep -q "2 linha(s)" "$work/out" || fail "rows: $(cat "$work/out")"
"$fvctl" remote get-tabela _CLIENTES 002 --json --segmentos '"1", "2"' $methods > "$work/out.json" 2>&1 || fail "get-tabela --json"
/usr/bin/python3 - "$work/out.json" <<'PY' || fail "get-tabela --json shape"
import json, sys
answer = json.load(open(sys.argv[1], encoding="utf-8"))
assert set(answer) == {"statement", "columns", "rows"}, answer.keys()
assert len(answer["columns"]) == 48 and answer["rows"], len(answer["columns"])
assert all(row["uf"] in ("MG", "SP") for row in answer["rows"])
assert isinstance(answer["rows"][0]["limitecredito"], str)  # FmtBCD as a decimal text
PY
# A table of more rows than Geral/Servidor/LimiteLinhas is refused, in text and JSON alike.
mkdir -p "$work/config/Quorindal"
printf '[Geral]\nServidor\\LimiteLinhas=1\n' > "$work/config/Quorindal/KTR_FV.conf"
for form in "" --json; do
  if "$fvctl" remote get-tabela _VENDEDORUFS 002 $form $methods > "$work/out" 2>&1; then fail "get-tabela $form past the row cap"; fi
  grep -q "traz mais de 1 linhas numa tabela" "$work/out" || fail "row cap $form: $(cat "$work/out")"
done
rm "$work/config/Quorindal/KTR_FV.conf"
"$fvctl" remote call TdmPedidos.GetSituacaoPedido 99999999 $methods > "$work/out" 2>&1 || true
grep -qF '{"result":[0,false]}' "$work/out" || fail "call: $(cat "$work/out")"
if "$fvctl" remote call TdmLookUps.GetTabela "delete from cp" false $methods > "$work/out" 2>&1; then fail "non-SELECT accepted"; fi
grep -q "Only a single SELECT" "$work/out" || fail "refusal: $(cat "$work/out")"
if "$fvctl" remote ping --server 127.0.0.1:1 > "$work/out" 2>&1; then fail "ping of nothing succeeded"; fi
grep -q "127.0.0.1:1" "$work/out" || fail "unreachable message: $(cat "$work/out")"
if "$fvctl" remote call Nada.Nada $methods > /dev/null 2>&1; then fail "unknown method accepted"; fi
grep -q "não foi possível conectar ao servidor" "$work/out" || fail "unreachable message in Portuguese: $(cat "$work/out")"

# Passwords through the environment or standard input, kept out of the process list.
printf 'segredo-metodos\nsegredo-sessao\n' |
  "$appserver" serve --db "$work/demo.db" --port 0 --session-port 0 --password-stdin --session-password-stdin \
  > "$work/serve2.out" 2>&1 &
server2=$!
FV_SERVER_PASSWORD=segredo-env FV_SESSION_PASSWORD=segredo-env-sessao \
  "$appserver" serve --db "$work/demo.db" --port 0 --session-port 0 > "$work/serve3.out" 2>&1 &
server3=$!
trap 'kill $server $server2 $server3 2>/dev/null; wait $server $server2 $server3 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do grep -q '^listening' "$work/serve2.out" && grep -q '^listening' "$work/serve3.out" && break; sleep 0.1; done
read -r _ port2 session2 < "$work/serve2.out"
read -r _ port3 session3 < "$work/serve3.out"
for pid in $server2 $server3; do
  tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q segredo && fail "a password shows in the server's command line"
done
# pings: expected outcome, how the password is given
ping2() { "$fvctl" remote ping --server "127.0.0.1:$port2" "$@" > "$work/out" 2>&1; }
ping2 || true
grep -q "online" "$work/out" && fail "the built-in password still opens a server started with --password-stdin"
ping2 --password segredo-metodos || fail "--password: $(cat "$work/out")"
echo segredo-metodos | ping2 --password-stdin || fail "--password-stdin: $(cat "$work/out")"
printf 'segredo-metodos\r\n' | ping2 --password-stdin || fail "--password-stdin with CRLF: $(cat "$work/out")"
FV_SERVER_PASSWORD=segredo-metodos ping2 || fail "FV_SERVER_PASSWORD: $(cat "$work/out")"
if echo errada | FV_SERVER_PASSWORD=segredo-metodos ping2 --password-stdin; then fail "standard input did not win over the environment"; fi
FV_SERVER_PASSWORD=errada ping2 --password segredo-metodos || fail "--password did not win over the environment"
if ping2 --password-stdin < /dev/null; then fail "empty standard input accepted"; fi
grep -q "Nenhuma senha recebida pela entrada padrão" "$work/out" || fail "empty input message: $(cat "$work/out")"
echo segredo-sessao | "$fvctl" remote login --session-server "127.0.0.1:$session2" --password-stdin > "$work/out" 2>&1 \
  || fail "session login with --password-stdin: $(cat "$work/out")"
FV_SERVER_PASSWORD=segredo-env "$fvctl" remote ping --server "127.0.0.1:$port3" > "$work/out" 2>&1 \
  || fail "server password from FV_SERVER_PASSWORD: $(cat "$work/out")"
FV_SERVER_PASSWORD=segredo-env-sessao "$fvctl" remote login --session-server "127.0.0.1:$session3" > "$work/out" 2>&1 \
  || fail "session password from FV_SESSION_PASSWORD: $(cat "$work/out")"
if "$fvctl" remote login --session-server "127.0.0.1:$session3" > "$work/out" 2>&1; then fail "session service took the built-in password"; fi
# Every command that reaches the server takes its password in the same ways: FV_SERVER_PASSWORD, or
# the first line of standard input with --server-password-stdin (a command's own lines come after it).
# Each run starts on a new database: a seeded cache control is not asked for again.
export FV_SERVER="127.0.0.1:$port2:$session2"
own_lines() { [ "$1" = first-access ] && printf 'ana123\nnova-senha\n'; }
new_device() { export FV_HOME="$work/device-$RANDOM$RANDOM"; "$fvctl" init > /dev/null || fail "init"; }
for command in "cache check" "first-access --email ana@vesmarino.com.br --password-stdin" "sync structure"; do
  words=($command)
  new_device
  if own_lines "${words[0]}" | "$fvctl" "${words[@]}" > "$work/out" 2>&1; then
    fail "$command: the built-in password opened a server started with --password-stdin"
  fi
  new_device
  own_lines "${words[0]}" | FV_SERVER_PASSWORD=segredo-metodos "$fvctl" "${words[@]}" > "$work/out" 2>&1 \
    || fail "$command with FV_SERVER_PASSWORD: $(cat "$work/out")"
  new_device
  { echo segredo-metodos; own_lines "${words[0]}"; } | "$fvctl" "${words[@]}" --server-password-stdin > "$work/out" 2>&1 \
    || fail "$command with --server-password-stdin: $(cat "$work/out")"
  new_device
  if { echo errada; own_lines "${words[0]}"; } | FV_SERVER_PASSWORD=segredo-metodos "$fvctl" "${words[@]}" \
    --server-password-stdin > "$work/out" 2>&1; then
    fail "$command: standard input did not win over the environment"
  fi
done
if "$fvctl" cache check --server-password-stdin < /dev/null > "$work/out" 2>&1; then fail "empty input accepted"; fi
grep -qF "Nenhuma senha recebida pela entrada padrão (--server-password-stdin)." "$work/out" \
  || fail "empty input message: $(cat "$work/out")"
unset FV_SERVER
if "$appserver" serve --db "$work/demo.db" --port 0 --session-port 0 --password-stdin < /dev/null > "$work/out" 2>&1; then
  fail "server started without the password it was told to read"
fi
grep -q "Nenhuma senha recebida" "$work/out" || fail "server's empty input message: $(cat "$work/out")"
exit $((failures > 0))
