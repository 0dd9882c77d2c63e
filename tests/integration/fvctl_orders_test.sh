#!/usr/bin/env bash
# Orders entered from the command line against the demo company, after the
# first load: the screen's rules (pricing, taxes, distribution, installments,
# numbering), read back in the forms the transmission sends, add up to the cent.
set -u
fvctl=$1
appserver=$2
. "$(dirname "$0")/appserver.sh"
export FV_SERVER="127.0.0.1:$port:$session"
query() { "$fvctl" db query "$1" 2> "$work/err"; }
orders() { query "SELECT count(*) FROM movim" | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])'; }

"$fvctl" init > /dev/null || fail "init"
printf 'bruno123\nnova-senha\n' | "$fvctl" first-access --email bruno@vesmarino.com.br --password-stdin > "$work/out" 2>&1 \
  || fail "first access: $(cat "$work/out")"
"$fvctl" sync cadastros > "$work/sync" 2>&1 || fail "sync: $(tail -3 "$work/sync")"

# A customer of the seller, two products, a discount table, and a payment condition of
# three installments with a method and a bearer (the demo customers have none of their own).
read -r customer < <(query "SELECT codigo FROM cp WHERE ativo = 'True' AND tp_cliente <> '' ORDER BY codigo LIMIT 1" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')
read -r first second < <(query "SELECT codigo FROM produto WHERE Ativo = 'Sim' ORDER BY codigo LIMIT 2" \
  | /usr/bin/python3 -c 'import json,sys; print(*[r[0] for r in json.load(sys.stdin)["rows"]])')
read -r table < <(query "SELECT Codigo FROM tabelaprecos WHERE Percentual > 0 ORDER BY Codigo LIMIT 1" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')
read -r method < <(query "SELECT Codigo FROM formapagto ORDER BY Codigo LIMIT 1" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')
read -r bearer < <(query "SELECT Codigo FROM portador ORDER BY Codigo LIMIT 1" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')
read -r payment < <(query "SELECT codigo FROM condicaopagto WHERE numero_parcelas = 2 ORDER BY codigo LIMIT 1" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')

"$fvctl" orders new --customer "$customer" --table "$table" --item "$first:3" --item "$second:7:2,5" \
  --freight 10.05 --insurance 1.1 --discount 3.33 --payment "$payment" --method "$method" --bearer "$bearer" --json > "$work/new" 2> "$work/err" \
  || fail "orders new: $(cat "$work/err")"
xref=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["xref"])' "$work/new")
"$fvctl" orders show "$xref" --json > "$work/order.json" 2> "$work/err" || fail "orders show: $(cat "$work/err")"
/usr/bin/python3 - "$work/order.json" <<'PY' || fail "the order does not add up: $(cat "$work/order.json")"
import json, sys
from decimal import Decimal, ROUND_HALF_UP
order = json.load(open(sys.argv[1]))
m, items, dupls = order["movim"], order["movimmater"], order["movimdupls"]
cents = lambda x: Decimal(str(x)).quantize(Decimal("0.01"), ROUND_HALF_UP)
total = lambda rows, key: sum(Decimal(str(r[key])) for r in rows)
assert len(items) == 2 and m["nfiscal"], (len(items), m["nfiscal"])
assert all(set(r) == {k.lower() for k in r} for r in [m] + items + dupls), "member names not in lower case"
assert cents(total(items, "total")) == cents(m["subtotal"]), "item totals"
for share, amount in (("freteitem", "frete"), ("seguroitem", "seguro"), ("descontoitem", "desconto")):
    assert cents(total(items, share)) == cents(m[amount]), share
assert cents(total(items, "valoripi")) == cents(m["valoripi"]), "IPI"
expected = (Decimal(str(m["subtotal"])) + Decimal(str(m["frete"])) + Decimal(str(m["seguro"])) + Decimal(str(m["despesas"]))
            + Decimal(str(m["valoripi"])) + Decimal(str(m["valoricmsst"])) + Decimal(str(m["totalservico"]))
            - Decimal(str(m["desconto"])))
assert cents(expected) == cents(m["total"]), ("order total", expected, m["total"])
assert len(dupls) == 3 and [d["parcela"] for d in dupls] == [1, 2, 3], dupls
assert cents(total(dupls, "valor")) == cents(m["total"]), "installments"
assert all(len(d["vencimento"]) == 10 for d in dupls), "due dates"
# The sales operation moves stock: the default entry type brings that to the order and its lines.
assert m["movimenta_estoque"] == "True" and all(r["movimenta_estoque"] == "True" for r in items), "stock flag"
assert all(r["requernatureza"] == "Não" for r in items), "whether the CST PIS asks for a revenue nature"
PY
"$fvctl" orders list --json | grep -qF "\"$xref\"" || fail "orders list does not show $xref"

# An occurrence typed on the order is stored by the order's own save.
"$fvctl" orders occurrence "$xref" --type 1 --subject "Ligar amanhã" --contact Ana > "$work/out" 2> "$work/err" \
  || fail "orders occurrence: $(cat "$work/err")"
[ "$(query "SELECT Assunto || '/' || Contato || '/' || ID_Situacao FROM movimocorrencia WHERE XRef = '$xref'" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')" = "Ligar amanhã/Ana/1" ] \
  || fail "the occurrence was not stored"

# The order's PDF as the print dialog exports it, read back by a PDF reader.
"$fvctl" orders pdf "$xref" --model 09 --out "$work/pedido.pdf" > "$work/out" 2> "$work/err" \
  || fail "orders pdf: $(cat "$work/err")"
nfiscal=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["movim"]["nfiscal"])' "$work/order.json")
pdftotext -layout "$work/pedido.pdf" - > "$work/pedido.txt" 2>&1 || fail "pdftotext: $(cat "$work/pedido.txt")"
for expected in "Pedido: $nfiscal" "Movimento: $xref" "( = ) Total do Pedido:" "$first" "$second" "PÁGINA: 1/1"; do
  grep -qF "$expected" "$work/pedido.txt" || fail "the PDF lacks \"$expected\""
done
if "$fvctl" orders pdf "$xref" --model 11 > "$work/out" 2>&1; then fail "an unknown model was accepted"; fi
"$fvctl" orders pdf "$xref" > "$work/out" 2> "$work/err" || fail "orders pdf to the folder: $(cat "$work/err")"
case "$(cat "$work/out")" in */PED_*_"$nfiscal".PDF) [ -s "$(cat "$work/out")" ] || fail "no PDF at $(cat "$work/out")" ;;
  *) fail "PDF name: $(cat "$work/out")" ;; esac

# The order by e-mail through a local SMTP server, with the mailbox configured
# as "Configurar e-mail" stores it; recorded only when the server took it.
smtp_out="$work/smtp"; mkdir -p "$smtp_out"
coproc SMTP { exec /usr/bin/python3 "$(dirname "$0")/../support/smtpserver.py" --mode plain --out "$smtp_out" 2>/dev/null; }
read -r -t 20 _ smtp_port <&"${SMTP[0]}" || fail "the SMTP server did not start"
printf 'segredo\n' | "$fvctl" mail configure --server "127.0.0.1:$smtp_port" --email vendas@teste.com.br \
  --password-stdin --plain > "$work/out" 2> "$work/err" || fail "mail configure: $(cat "$work/err")"
grep -qF "OK. Cadastro do Vendedor Atualizado!" "$work/err" || fail "mail configure said: $(cat "$work/err")"
# The PDF's model is chosen as in the composer: none yet stops the message, a
# model outside the four is a usage error, a named one is kept for later runs.
if "$fvctl" orders email "$xref" --to compras@padaria.com.br > "$work/out" 2> "$work/err"; then
  fail "an e-mail without a model went"
fi
grep -qF "Selecione corretamente o modelo para exportar" "$work/err" || fail "no model asked: $(cat "$work/err")"
"$fvctl" orders email "$xref" --to compras@padaria.com.br --model 03 > "$work/out" 2> "$work/err"
[ $? = 2 ] || fail "model 03 was taken: $(cat "$work/err")"
"$fvctl" orders email "$xref" --to compras@padaria.com.br --cc "gerente@padaria.com.br ; jo@ab.com" --model 08 \
  > "$work/out" 2> "$work/err" || fail "orders email: $(cat "$work/err")"
grep -qF "Mensagem Enviada." "$work/err" || fail "orders email said: $(cat "$work/err")"
grep -qF "X-Envelope-To: compras@padaria.com.br,gerente@padaria.com.br,jo@ab.com" "$smtp_out"/000.eml \
  || fail "envelope: $(head -3 "$smtp_out"/000.eml)"
grep -qF "filename=\"PED_" "$smtp_out"/000.eml || fail "no PDF attached"
# The attached PDF is in the chosen model: only 08 and 09 have "Peças" among the lines' columns.
/usr/bin/python3 -c 'import email,sys
m = email.message_from_binary_file(open(sys.argv[1], "rb"))
open(sys.argv[2], "wb").write(next(p for p in m.walk() if p.get_filename()).get_payload(decode=True))' \
  "$smtp_out"/000.eml "$work/anexo.pdf" || fail "the attachment could not be read"
pdftotext -layout "$work/anexo.pdf" - | grep -qF "Peças" || fail "the attached PDF is not model 08"
[ "$(query "SELECT Emailed || '/' || (SELECT count(*) FROM email) FROM movim WHERE xref = '$xref'" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')" = "Sim/1" ] \
  || fail "the e-mail was not recorded"
# The probes that once wrote SMTP commands or header lines of their own: each
# address refused by name, nothing more reaches the server or the mailbox.
refused_by_name() {
  if "$fvctl" "$@" > "$work/out" 2> "$work/err" < /dev/null; then fail "a hostile address went: $*"; fi
  grep -qF 'O endereço de e-mail "' "$work/err" || fail "the hostile address was not named: $(cat "$work/err")"
}
refused_by_name orders email "$xref" --no-pdf \
  --to $'v@x.com>\r\nDATA\r\nFrom: diretoria@vesmarino.com.br\r\n\r\nPode faturar.\r\n.\r\nQUIT'
refused_by_name orders email "$xref" --no-pdf --to compras@padaria.com.br \
  --cc $'c1@x.com>\r\nRCPT TO:<evil@attacker.com;c2@x.com'
refused_by_name orders email "$xref" --no-pdf --to $'v@x.com\nBcc: evil@attacker.com'
refused_by_name mail configure --server "127.0.0.1:$smtp_port" --email $'v@x.com\nBcc: evil@attacker.com' \
  --password segredo --plain
[ "$(ls "$smtp_out"/*.eml | wc -l)" = 1 ] || fail "a hostile address delivered a message"
if grep -q evil "$smtp_out"/commands.log; then fail "the server heard: $(cat "$smtp_out"/commands.log)"; fi
[ "$(query "SELECT User_Email FROM usuarios WHERE User_Email <> ''" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')" = "vendas@teste.com.br" ] \
  || fail "a hostile mailbox address was stored"
kill "$SMTP_PID" 2>/dev/null; wait "$SMTP_PID" 2>/dev/null
if "$fvctl" orders email "$xref" --to compras@padaria.com.br --no-pdf > "$work/out" 2> "$work/err"; then
  fail "an e-mail with no server was reported sent"
fi
grep -qF "SMTP ERROR: Login:" "$work/err" || fail "no SMTP error: $(cat "$work/err")"
[ "$(query "SELECT count(*) FROM email" | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')" = "1" ] \
  || fail "a failed e-mail was recorded"

# A quotation is the same order under entry type 10.
"$fvctl" orders new --customer "$customer" --table "$table" --item "$first:1" --payment "$payment" --method "$method" \
  --bearer "$bearer" --quotation > "$work/new" 2> "$work/err" || fail "quotation: $(cat "$work/err")"
"$fvctl" orders show "$(cat "$work/new")" --json | grep -qF '"id_tipolancamento":10,' || fail "quotation entry type"


# The catalogue's cart on a stored order: a product added, a quantity changed, a line
# removed; sent back through the order's rules and saved with new installments.
read -r third < <(query "SELECT codigo FROM produto WHERE Ativo = 'Sim' ORDER BY codigo LIMIT 1 OFFSET 2" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')
"$fvctl" orders new --customer "$customer" --table "$table" --item "$first:1" --item "$second:2" --payment "$payment" \
  --method "$method" --bearer "$bearer" > "$work/carted" 2> "$work/err" || fail "order for the cart: $(cat "$work/err")"
carted=$(cat "$work/carted")
if "$fvctl" orders cart "$carted" --qtde "$first:5" > "$work/out" 2> "$work/err"; then fail "cart saved without installments"; fi
grep -qF "Gere primeiramente o Financeiro do Pedido." "$work/err" || fail "cart without installments: $(cat "$work/err")"
"$fvctl" orders cart "$carted" --add "$third:4" --qtde "$first:5" --remove "$second" --installments --json \
  > "$work/cart" 2> "$work/err" || fail "orders cart: $(cat "$work/err")"
/usr/bin/python3 - "$work/cart" "$first" "$third" <<'PY' || fail "cart result: $(cat "$work/cart")"
import json, sys
cart = json.load(open(sys.argv[1]))
assert [(i["codigo"], i["qtde"]) for i in cart["items"]] == [(sys.argv[2], 5), (sys.argv[3], 4)], cart["items"]
PY
"$fvctl" orders show "$carted" --json > "$work/order.json" 2> "$work/err" || fail "orders show: $(cat "$work/err")"
/usr/bin/python3 - "$work/order.json" <<'PY' || fail "the carted order does not add up: $(cat "$work/order.json")"
import json, sys
from decimal import Decimal
order = json.load(open(sys.argv[1]))
m, items, dupls = order["movim"], order["movimmater"], order["movimdupls"]
cents = lambda x: Decimal(str(x)).quantize(Decimal("0.01"))
assert len(items) == 2, items
assert cents(sum(Decimal(str(r["total"])) for r in items)) == cents(m["subtotal"]), "item totals"
assert cents(sum(Decimal(str(d["valor"])) for d in dupls)) == cents(m["total"]), "installments"
PY

# Refusals print the screen's message, exit non-zero and save nothing (the key reservation included).
before=$(orders)
reservations() { query "SELECT count(*) FROM auxmovim" | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])'; }
held=$(reservations)
refuse() {
  local label=$1 message=$2; shift 2
  if "$fvctl" orders new "$@" > "$work/out" 2> "$work/err"; then fail "$label accepted"; fi
  grep -qF "$message" "$work/err" || fail "$label: $(cat "$work/err")"
}
refuse "unknown product" "Código \"99999\" não encontrado! Averigue." --customer "$customer" --table "$table" --item 99999:1 --payment "$payment"
refuse "unknown customer" "não encontrado" --customer 999999 --item "$first:1" --payment "$payment"
refuse "text as quantity" "não é um número válido" --customer "$customer" --table "$table" --item "$first:muito" --payment "$payment"
refuse "discount above 100" "O desconto não pode passar de 100 %." --customer "$customer" --table "$table" --item "$first:1:150" --payment "$payment"
refuse "no installments" "Gere primeiramente o Financeiro do Pedido." --customer "$customer" --table "$table" --item "$first:1"
# A CFOP of the other kind of sale: interstate for a customer of the company's state, or the other way.
read -r wrong_cfop < <(query "SELECT CASE WHEN (SELECT uf FROM cp WHERE codigo = '$customer') = (SELECT UF FROM empresas LIMIT 1) THEN '6102' ELSE '5102' END" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')
refuse "CFOP of the other kind" "CFOP Saída inválido para Operação" --customer "$customer" --table "$table" --item "$first:1" \
  --fiscal "1:cfop=$wrong_cfop" --payment "$payment"
refuse "unknown origin" "Origem \"7\" não cadastrado! Averigue." --customer "$customer" --table "$table" --item "$first:1" \
  --fiscal 1:origem=7 --payment "$payment"
refuse "fiscal code of no item" "Item 2 não lançado." --customer "$customer" --table "$table" --item "$first:1" \
  --fiscal 2:origem=1 --payment "$payment"
refuse "unknown fiscal field" "Código fiscal inválido" --customer "$customer" --table "$table" --item "$first:1" \
  --fiscal 1:cor=azul --payment "$payment"
[ "$(orders)" = "$before" ] || fail "a refused order was saved"
[ "$(reservations)" = "$held" ] || fail "a refused order kept its key reservation"

# Transmission: a quotation is refused with the list's message; the order goes
# and is re-keyed; sending it again is refused as already transmitted.
quotation=$(cat "$work/new")
if "$fvctl" orders transmit "$quotation" > "$work/out" 2> "$work/err"; then fail "a quotation was transmitted"; fi
grep -qF "Cotações não podem ser transmitidas." "$work/err" || fail "quotation transmit: $(cat "$work/err")"
"$fvctl" orders transmit "$xref" --json > "$work/sent" 2> "$work/err" || fail "orders transmit: $(cat "$work/err")"
definitive=$(/usr/bin/python3 -c '
import json, sys
[sent] = json.load(open(sys.argv[1]))
assert sent["result"] == "transmitido" and sent["provisional"] == sys.argv[2] and sent["nfiscal"], sent
print(sent["xref"])' "$work/sent" "$xref") || fail "transmit output: $(cat "$work/sent")"
[ "$(query "SELECT count(*) || '/' || min(ID_Situacao) FROM movim WHERE xref = '$definitive'" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')" = "1/2" ] \
  || fail "the order was not re-keyed to $definitive"
if "$fvctl" orders transmit "$definitive" > "$work/out" 2> "$work/err"; then fail "transmitted twice"; fi
grep -qF "Pedido já transmitido [" "$work/err" || fail "second transmit: $(cat "$work/err")"
# A transmitted order takes no occurrence, as it takes no other change.
if "$fvctl" orders occurrence "$definitive" --subject "tarde demais" > "$work/out" 2> "$work/err"; then
  fail "an occurrence was added to a transmitted order"; fi
grep -qF "Pedido já Transmitido, Alteração não pode ser realizada !" "$work/err" || fail "occurrence refusal: $(cat "$work/err")"
# --all sends what is left open (the order changed through the cart), then finds nothing.
"$fvctl" orders transmit --all > "$work/out" 2> "$work/err" || fail "transmit --all: $(cat "$work/err")"
grep -qF "$carted -> " "$work/out" || fail "transmit --all did not send $carted: $(cat "$work/out")"
"$fvctl" orders transmit --all > "$work/out" 2> "$work/err" || fail "transmit --all again: $(cat "$work/err")"
grep -qF "Nenhum pedido a transmitir." "$work/err" || fail "transmit --all with nothing left: $(cat "$work/err")"
# A line's origin corrected as in its grid cell: saved with the order.
"$fvctl" orders new --customer "$customer" --table "$table" --item "$first:1" --fiscal 1:origem=1 --payment "$payment" \
  --method "$method" --bearer "$bearer" > "$work/new" 2> "$work/err" || fail "fiscal correction: $(cat "$work/err")"
query "SELECT CST FROM movimmater WHERE xref = '$(cat "$work/new")'" | grep -qF '"1"' || fail "corrected origin not saved"
exit $((failures > 0))
