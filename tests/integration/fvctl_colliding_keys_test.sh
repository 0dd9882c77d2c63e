#!/usr/bin/env bash
# The company's order keys start at 1, where the device's provisional keys
# start too: transmitting one order gives it the key of another local order
# never transmitted, and the initial orders load brings a company's order under
# the key of one; that local order moves, whole, to a fresh key and is named on
# the way, every other local order stays as it was, and each reaches the
# company once.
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
# An order of QUANTITY units, kept as entered in before-QUANTITY.json; its key in $entered.
new_order() {
  "$fvctl" orders new --customer "$customer" --table "$table" --item "$product:$1" --payment "$payment" \
    --method "$method" --bearer "$bearer" > "$work/new" 2> "$work/err" || fail "orders new: $(cat "$work/err")"
  entered=$(cat "$work/new")
  "$fvctl" orders show "$entered" --json > "$work/before-$1.json" || fail "orders show $entered"
}
keys=()
for quantity in 1 2 3; do
  new_order "$quantity"
  keys+=("$entered")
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

# Order N (by its quantity) as it was entered, under its key now.
expect_as_entered() {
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
}
expect_as_entered 1 "$moved"
expect_as_entered 3 "${keys[2]}"
[ "$(value "SELECT count(*) FROM movim")" = "3" ] || fail "local orders: $(value "SELECT group_concat(xref) FROM movim")"

# A new order; then the company gives orders of the seller from another device
# keys up to the new order's: the initial orders load brings them all and moves
# every local order never transmitted out of their way.
new_order 4
newest=$entered
seller=$(value "SELECT user_vendedor FROM usuarios")
for attempt in 1 2 3 4 5 6; do
  other=$(/usr/bin/python3 -c '
import json, sys
movim = json.load(open(sys.argv[1]))["movim"]
movim.update(xref="00000001", total=1000 + int(sys.argv[2]), nfiscal=None, vendedor=sys.argv[3])
print(json.dumps(movim))' "$work/before-2.json" "$attempt" "$seller")
  "$fvctl" remote call TServerMethods1.IncluiPedido "$other" null '[]' '[]' WIN32 "OUTRO-NOTEBOOK|WIN32" \
    --server "127.0.0.1:$port" > "$work/other" 2> "$work/err" || fail "another device's order: $(cat "$work/err")"
  grep -qF "\"$newest\"" "$work/other" && break
done
grep -qF "\"$newest\"" "$work/other" || fail "the company never gave $newest: $(cat "$work/other")"
"$fvctl" sync pedidos > "$work/sync" 2>&1 || fail "sync pedidos: $(cat "$work/sync")"
[ "$(value "SELECT count(*) || '/' || min(ID_Situacao) FROM movim WHERE Total > 1000")" = "$attempt/2" ] \
  || fail "the company's orders are not all here: $(value "SELECT group_concat(xref) FROM movim WHERE Total > 1000")"
now() { sed -n "s/^O pedido não transmitido $1 passou para a chave provisória \([0-9]*\):.*/\1/p" "$work/sync"; }
for pair in "1 $moved" "3 ${keys[2]}" "4 $newest"; do
  set -- $pair
  [ -n "$(now "$2")" ] || fail "the load did not move $2: $(cat "$work/sync")"
  expect_as_entered "$1" "$(now "$2")"
done

# The rest go too, each once.
"$fvctl" orders transmit --all > "$work/out" 2> "$work/err" || fail "transmit --all: $(cat "$work/err")"
[ "$(value "SELECT min(ID_Situacao) FROM movim")" = "2" ] || fail "not all transmitted: $(cat "$work/out")"
received=$(/usr/bin/python3 -c '
import sqlite3, sys
print(*sqlite3.connect(sys.argv[1]).execute("SELECT count(*), count(DISTINCT Total) FROM movim").fetchone())' "$work/demo.db")
expected=$((4 + attempt))
[ "$received" = "$expected $expected" ] || fail "the company holds (orders, distinct totals): $received"
exit $((failures > 0))
