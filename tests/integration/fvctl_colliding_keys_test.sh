#!/usr/bin/env bash
# The company's order keys start at 1, where the device's provisional keys
# start too: transmitting one order gives it the key of another local order
# never transmitted, which moves, whole, to a fresh key and is named on the
# way; every other local order stays as it was, and each reaches the company once.
set -u
fvctl=$1
appserver=$2
appserver_options="--first-key 1"
. "$(dirname "$0")/appserver.sh"
export FV_SERVER="127.0.0.1:$port:$session"
value() { "$fvctl" db query "$1" 2> "$work/err" | /usr/bin/python3 -c 'import json,sys; print(*json.load(sys.stdin)["rows"][0])'; }

"$fvctl" init > /dev/null || fail "init"
printf 'bruno123\nnova-senha\n' | "$fvctl" first-access --email bruno@vesmarino.com.br --password-stdin > "$work/out" 2>&1 \
  || fail "first access: $(cat "$work/out")"
"$fvctl" sync cadastros > "$work/sync" 2>&1 || fail "sync: $(tail -3 "$work/sync")"

customer=$(value "SELECT codigo FROM cp WHERE ativo = 'True' AND tp_cliente <> '' ORDER BY codigo LIMIT 1")
product=$(value "SELECT codigo FROM produto WHERE Ativo = 'Sim' ORDER BY codigo LIMIT 1")
table=$(value "SELECT Codigo FROM tabelaprecos WHERE Percentual > 0 ORDER BY Codigo LIMIT 1")
payment=$(value "SELECT codigo FROM condicaopagto WHERE numero_parcelas = 2 ORDER BY codigo LIMIT 1")
method=$(value "SELECT Codigo FROM formapagto ORDER BY Codigo LIMIT 1")
bearer=$(value "SELECT Codigo FROM portador ORDER BY Codigo LIMIT 1")
keys=()
for quantity in 1 2 3; do
  "$fvctl" orders new --customer "$customer" --table "$table" --item "$product:$quantity" --payment "$payment" \
    --method "$method" --bearer "$bearer" > "$work/new" 2> "$work/err" || fail "orders new: $(cat "$work/err")"
  keys+=("$(cat "$work/new")")
  "$fvctl" orders show "${keys[-1]}" --json > "$work/before-$quantity.json" || fail "orders show ${keys[-1]}"
done
[ "${keys[*]}" = "00000001 00000002 00000003" ] || fail "provisional keys: ${keys[*]}"

"$fvctl" orders transmit "${keys[1]}" --json > "$work/sent" 2> "$work/err" || fail "orders transmit: $(cat "$work/err")"
moved=$(/usr/bin/python3 -c '
import json, sys
[sent] = json.load(open(sys.argv[1]))
assert sent["result"] == "transmitido" and sent["xref"] == sys.argv[2], sent
assert sent["moved"]["from"] == sys.argv[2] and sent["moved"]["to"] not in sys.argv[2:], sent
print(sent["moved"]["to"])' "$work/sent" "${keys[0]}" "${keys[1]}" "${keys[2]}") || fail "transmit output: $(cat "$work/sent")"
grep -qF "O pedido não transmitido ${keys[0]} passou para a chave provisória $moved" "$work/err" \
  || fail "the move was not told: $(cat "$work/err")"

# The first and third orders as they were entered, under their keys now.
for pair in "1 $moved" "3 ${keys[2]}"; do
  set -- $pair
  "$fvctl" orders show "$2" --json > "$work/after-$1.json" 2> "$work/err" || fail "orders show $2: $(cat "$work/err")"
  /usr/bin/python3 - "$work/before-$1.json" "$work/after-$1.json" <<'PY' || fail "order $1 changed under $2"
import json, sys
def rows(path):
    order = json.load(open(path))
    strip = lambda row: {k: v for k, v in row.items() if k != "xref"}
    return strip(order["movim"]), [strip(r) for r in order["movimmater"]], [strip(r) for r in order["movimdupls"]]
before, after = rows(sys.argv[1]), rows(sys.argv[2])
assert before == after, (before, after)
assert after[0]["id_situacao"] < 2, after[0]
PY
done
[ "$(value "SELECT count(*) FROM movim")" = "3" ] || fail "local orders: $(value "SELECT group_concat(xref) FROM movim")"

# The rest go too, each once.
"$fvctl" orders transmit --all > "$work/out" 2> "$work/err" || fail "transmit --all: $(cat "$work/err")"
[ "$(value "SELECT count(*) || '/' || min(ID_Situacao) FROM movim")" = "3/2" ] || fail "not all transmitted: $(cat "$work/out")"
received=$(/usr/bin/python3 -c '
import sqlite3, sys
print(*sqlite3.connect(sys.argv[1]).execute("SELECT count(*), count(DISTINCT Total) FROM movim").fetchone())' "$work/demo.db")
[ "$received" = "3 3" ] || fail "the company holds (orders, distinct totals): $received"
exit $((failures > 0))
