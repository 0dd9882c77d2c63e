#!/usr/bin/env bash
# A new device loads the demo company for seller 002 (initial master-data load, then the
# orders), and the local tables hold exactly the server's rows for that seller. Then the
# back office changes a customer and a price, and the system update brings just that.
set -u
fvctl=$1
appserver=$2
. "$(dirname "$0")/appserver.sh"
export FV_SERVER="127.0.0.1:$port:$session"

# Compares local rows (fvctl db query) with the server's file (plain SQLite), one case a
# line of the table below: label, local statement, server statement. Seller 002 sells in
# MG and SP, segments 1 and 2; each statement is written here from those rules.
compare() {
  /usr/bin/python3 - "$fvctl" "$work/demo.db" "$@" <<'PY'
import json, sqlite3, subprocess, sys
fvctl, server_file, stage = sys.argv[1], sys.argv[2], sys.argv[3]
server = sqlite3.connect(server_file)
scope = ("uf IN ('MG','SP') AND Disponivel_FV = 'Sim' "
         "AND codigo IN (SELECT Cliente FROM cpsegmentos WHERE ID_Segmento IN ('1','2'))")
products = "length(codigo) = 5 AND DisponivelRemoto = 'Sim' AND Ativo = 'Sim' AND fabricante IN ('151','152')"
cases = [
    ("cp", "SELECT codigo, nome, uf, cnpj, Categoria, DHUA FROM cp ORDER BY codigo",
     f"SELECT codigo, nome, uf, cnpj, Categoria, DHUA FROM cp WHERE {scope} ORDER BY codigo"),
    ("contatos", "SELECT cliente, seq, contato_nome FROM contatos ORDER BY cliente, seq",
     f"SELECT cliente, seq, contato_nome FROM contatos WHERE cliente IN (SELECT codigo FROM cp WHERE {scope}) "
     "ORDER BY cliente, seq"),
    ("produto", "SELECT codigo, descricao, precoVenda, precovendaAnterior, DHUA FROM produto ORDER BY codigo",
     f"SELECT codigo, descricao, precoVenda, precovendaAnterior, DHUA FROM produto WHERE {products} ORDER BY codigo"),
    # One balance per five-character code: the sum over the branch 00, place 01 rows of that code.
    ("saldos", "SELECT Codigo, Saldo_atual FROM saldos ORDER BY Codigo",
     "SELECT substr(codigo, 1, 5) AS c, sum(Saldo_atual) FROM saldos WHERE filial = '00' AND local = '01' "
     "GROUP BY c HAVING sum(codigo NOT LIKE '9%' AND codigo IN "
     f"(SELECT codigo FROM produto WHERE Ativo = 'Sim' AND fabricante IN ('151','152'))) > 0 ORDER BY c"),
    ("vendedorsegmento", "SELECT Vendedor, ID_Segmento FROM vendedorsegmento ORDER BY ID_Segmento",
     "SELECT Vendedor, ID_Segmento FROM vendedorsegmento WHERE Vendedor = '002' ORDER BY ID_Segmento"),
    ("cfop", "SELECT Codigo, Descricao FROM cfop ORDER BY Codigo",
     "SELECT Codigo, Descricao FROM cfop WHERE Codigo LIKE '5%' OR Codigo LIKE '6%' ORDER BY Codigo"),
    ("uf", "SELECT UF, Nome, AliqICMSInterna FROM uf ORDER BY UF", "SELECT UF, Nome, AliqICMSInterna FROM uf ORDER BY UF"),
    ("municipios", "SELECT IBGE, Nome, UF FROM municipios ORDER BY IBGE",
     "SELECT IBGE, Nome, UF FROM municipios WHERE UF IN ('MG','SP') ORDER BY IBGE"),
    ("tabelaprecos", "SELECT Codigo, Descricao, Percentual FROM tabelaprecos ORDER BY Codigo",
     "SELECT Codigo, Descricao, Percentual FROM tabelaprecos WHERE Codigo IN "
     "(SELECT Codigo FROM tabelaprecosvendedor WHERE Vendedor = '002') ORDER BY Codigo"),
    ("controlecache", "SELECT Tabela, ID, DH FROM controlecache ORDER BY Tabela",
     "SELECT Tabela, ID, DH FROM controlecache WHERE DisponivelFV = 'Sim' ORDER BY Tabela"),
]
# After the system update the local counters of customers and products are one ahead.
if stage == "update":
    cases[-1] = ("controlecache", cases[-1][1],
                 "SELECT Tabela, ID + (Tabela IN ('_CLIENTES','_PRODUTOS')), DH FROM controlecache "
                 "WHERE DisponivelFV = 'Sim' ORDER BY Tabela")

def norm(rows):
    return [[round(float(v), 4) if isinstance(v, (int, float)) else v for v in row] for row in rows]

failed = False
for label, local_sql, server_sql in cases:
    answer = subprocess.run([fvctl, "db", "query", local_sql], capture_output=True, text=True)
    if answer.returncode != 0:
        print(f"FAIL: {stage}: local query of {label}: {answer.stderr.strip()}")
        failed = True
        continue
    local = norm(json.loads(answer.stdout)["rows"])
    expected = norm(server.execute(server_sql).fetchall())
    if not expected:
        print(f"FAIL: {stage}: the server has no {label} rows for the seller: nothing is compared")
        failed = True
    elif local != expected:
        missing = [r for r in expected if r not in local][:3]
        extra = [r for r in local if r not in expected][:3]
        print(f"FAIL: {stage}: {label}: {len(local)} local rows, {len(expected)} on the server; "
              f"missing {missing}, extra {extra}")
        failed = True
sys.exit(1 if failed else 0)
PY
}
query() { "$fvctl" db query "$1" 2> "$work/err"; }

"$fvctl" init > /dev/null || fail "init"
printf 'bruno123\nnova\n' | "$fvctl" first-access --email bruno@vesmarino.com.br --password-stdin > "$work/out" 2>&1 \
  || fail "first access: $(cat "$work/out")"
"$fvctl" sync cadastros > "$work/cadastros" 2>&1 || fail "sync cadastros: $(tail -5 "$work/cadastros")"
grep -qF "Arquivos Atualizados." "$work/cadastros" || fail "sync cadastros did not finish: $(tail -3 "$work/cadastros")"
# Two orders typed here for a customer of the seller's own (an order takes its
# customer's seller): one transmitted, so the server holds it, one never sent.
first_order() { query "$1" | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])'; }
customer=$(first_order "SELECT codigo FROM cp WHERE ativo = 'True' AND tp_cliente <> '' AND vendedor = '002' ORDER BY codigo LIMIT 1")
product=$(first_order "SELECT codigo FROM produto WHERE Ativo = 'Sim' ORDER BY codigo LIMIT 1")
table=$(first_order "SELECT Codigo FROM tabelaprecos WHERE Percentual > 0 ORDER BY Codigo LIMIT 1")
payment=$(first_order "SELECT codigo FROM condicaopagto WHERE numero_parcelas = 2 ORDER BY codigo LIMIT 1")
method=$(first_order "SELECT Codigo FROM formapagto ORDER BY Codigo LIMIT 1")
bearer=$(first_order "SELECT Codigo FROM portador ORDER BY Codigo LIMIT 1")
for n in 1 2; do
  "$fvctl" orders new --customer "$customer" --table "$table" --item "$product:$n" --payment "$payment" \
    --method "$method" --bearer "$bearer" --json > "$work/new$n" 2> "$work/err" || fail "orders new: $(cat "$work/err")"
done
sent=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["xref"])' "$work/new1")
unsent=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["xref"])' "$work/new2")
"$fvctl" orders transmit "$sent" > "$work/out" 2>&1 || fail "orders transmit: $(cat "$work/out")"
"$fvctl" sync pedidos > "$work/pedidos" 2>&1 || fail "sync pedidos: $(tail -5 "$work/pedidos")"
grep -qF "Pedidos Importados." "$work/pedidos" || fail "sync pedidos did not finish: $(tail -3 "$work/pedidos")"
loaded=$(date +%s)

compare load || fail "local tables differ from the server after the initial loads"

# Every table of every key holds as many rows as the server's answer for the seller,
# asked through the same download statements (grouped keys by their members).
/usr/bin/python3 - "$fvctl" <<'PY' || fail "a local table differs from its download"
import json, re, subprocess, sys
fvctl = sys.argv[1]
groups = {
    "_PARAMETROS": [("_PARAMETROS", "parametros", ""), ("_PARAMETROSEMAIL", "parametros_email", "")],
    "_DEF_BC": [("_DEF_BC_ITENS", "basereduzitem", "002"), ("_DEF_BC_ITENS_TIPO", "basereduztipo", ""),
                ("_DEF_BC", "basereduz", "")],
    "_DEF_PISCOFINS": [("_DEF_PISCOFINS_ITENS", "basepiscofins_itens", ""),
                       ("_DEF_PISCOFINS_TIPO", "basepiscofinstipo", ""), ("_DEF_PISCOFINS", "basepiscofins", "")],
    "_ROTAS": [("_ROTAS", "rota", ""), ("_ROTASITENS", "rota_itens", "")],
    "_VENDEDOR": [(m, t, "002") for m, t in [("_VENDEDOR", "vendedor"), ("_VENDEDORUFS", "vendedoruf"),
                  ("_VENDEDORCODIGOS", "vendedorcodigos"), ("_VENDEDORSEGMENTO", "vendedorsegmento"),
                  ("_VENDEDORCLIENTES", "vendedorclientes")]],
    "_CPAGTO": [("_CPAGTO", "condicaopagto", ""), ("_CPAGTOITENS", "condicaopagtoitens", "")],
    "_TABELA": [("_TABELA", "tabelaPrecos", "002"), ("_TABELAVENDEDOR", "tabelaprecosvendedor", "002"),
                ("_TABELAITENS", "tabelaprecositens", "002")],
    "_CLIENTES": [("_CLIENTES", "cp", "002"), ("_CLIENTESCONTATO", "contatos", "002"),
                  ("_CLIENTESRELACIONAMENTO", "relacionamentocp", "002")],
    "_PRODUTOS": [("_PRODUTOS", "produto", ""), ("_SALDOS", "saldos", "")],
}
def local(sql):
    out = subprocess.run([fvctl, "db", "query", sql], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)["rows"]
failed = checked = 0
for key, table in local("SELECT Tabela, NomeTabela FROM controlecache ORDER BY Tabela"):
    for member, target, argument in groups.get(key, [(key, table, "002")]):
        answer = subprocess.run([fvctl, "remote", "get-tabela", member, argument, "--segmentos", '"1", "2"'],
                                capture_output=True, text=True)
        found = re.search(r"^(\d+) linha\(s\)", answer.stdout, re.M)
        if answer.returncode != 0 or not found:
            print(f"FAIL: download of {member}: {answer.stdout.strip()} {answer.stderr.strip()}")
            failed += 1
            continue
        rows = local(f'SELECT count(*) FROM "{target}"')[0][0]
        checked += 1
        if rows != int(found.group(1)):
            print(f"FAIL: {key}/{member}: {rows} local rows in {target}, the server answers {found.group(1)}")
            failed += 1
if checked < 40:
    print(f"FAIL: only {checked} tables compared")
    failed += 1
sys.exit(1 if failed else 0)
PY

# The orders load holds the seller's orders with their lines and installments, and the
# order never sent with its own.
query "SELECT count(*) FROM movimmater WHERE xref = '$unsent'" | grep -qF '"rows":[[1]]' \
  || fail "the order never sent lost its line: $(query "SELECT * FROM movim WHERE xref = '$unsent'")"
/usr/bin/python3 - "$fvctl" "$work/demo.db" "$unsent" <<'PY' || fail "local orders differ from the server's"
import json, sqlite3, subprocess, sys
fvctl, server, unsent = sys.argv[1], sqlite3.connect(sys.argv[2]), sys.argv[3]
cases = [
    ("movim", f"SELECT xref, ID_Situacao, Total FROM movim WHERE xref <> '{unsent}' ORDER BY xref",
     "SELECT xref, ID_Situacao, Total FROM movim WHERE vendedor = '002' ORDER BY xref"),
    ("movimmater", f"SELECT xref, codigo, Qtde FROM movimmater WHERE xref <> '{unsent}' ORDER BY xref, item",
     "SELECT xref, codigo, Qtde FROM movimmater WHERE xref IN (SELECT xref FROM movim WHERE vendedor = '002') "
     "ORDER BY xref, item"),
    ("movimdupls", f"SELECT Xref, parcela, Valor FROM movimdupls WHERE Xref <> '{unsent}' ORDER BY Xref, parcela",
     "SELECT Xref, parcela, Valor FROM movimdupls WHERE Xref IN (SELECT xref FROM movim WHERE vendedor = '002') "
     "ORDER BY Xref, parcela"),
]
failed = False
for label, local_sql, server_sql in cases:
    out = subprocess.run([fvctl, "db", "query", local_sql], capture_output=True, text=True, check=True)
    local = [list(r) for r in json.loads(out.stdout)["rows"]]
    expected = [list(r) for r in server.execute(server_sql).fetchall()]
    if not expected or local != expected:
        print(f"FAIL: {label}: {len(local)} local rows, {len(expected)} on the server")
        failed = True
sys.exit(1 if failed else 0)
PY
query "SELECT ImportaCadastros, ImportaPedidos FROM versao" | grep -qF '"rows":[["N","N"]]' \
  || fail "versao flags after the loads: $(query "SELECT * FROM versao")"
query "SELECT count(*) FROM cp" > "$work/q"
customers=$(sed -n 's/.*"rows":\[\[\([0-9]*\)\]\].*/\1/p' "$work/q")
[ -n "$customers" ] || fail "customer count: $(cat "$work/q")"
price=$(query "SELECT precoVenda FROM produto WHERE codigo = '10002'" | sed -n 's/.*"rows":\[\[\([0-9.]*\)\]\].*/\1/p')
[ -n "$price" ] || fail "no local price of 10002"

# Stamps have whole seconds and only rows changed after the newest local one come: the
# back office writes once the server's clock has left the second of the load.
for _ in $(seq 100); do [ "$(date +%s)" -gt "$loaded" ] && break; sleep 0.05; done
"$appserver" admin --db "$work/demo.db" cliente "Padaria Teste" MG 1 > "$work/admin" 2>&1 || fail "admin cliente: $(cat "$work/admin")"
code=$(sed -n 's/^Cliente \([0-9]*\) cadastrado.*/\1/p' "$work/admin")
[ -n "$code" ] || fail "no customer code in: $(cat "$work/admin")"
"$appserver" admin --db "$work/demo.db" preco 10002 12.34 > "$work/admin" 2>&1 || fail "admin preco: $(cat "$work/admin")"
# And a customer the device already holds changes its name.
held=$(query "SELECT codigo FROM cp ORDER BY codigo LIMIT 1" | sed -n 's/.*"rows":\[\["\([0-9]*\)"\]\].*/\1/p')
[ -n "$held" ] || fail "no local customer to change"
"$appserver" admin --db "$work/demo.db" cliente-nome "$held" "Mercearia Renomeada" > "$work/admin" 2>&1 \
  || fail "admin cliente-nome: $(cat "$work/admin")"

"$fvctl" sync > "$work/sistema" 2>&1 || fail "sync (system update): $(tail -5 "$work/sistema")"
grep -qF "Atualização Finalizada" "$work/sistema" || fail "system update did not finish: $(tail -3 "$work/sistema")"
grep -qxF "Atualizando Tabela _CLIENTES_UPDATE [2]" "$work/sistema" || fail "customer update log: $(grep -F "Atualizando" "$work/sistema")"
grep -qxF "Atualizando Tabela _PRODUTOS_UPDATE [1]" "$work/sistema" || fail "product update log: $(grep -F "Atualizando" "$work/sistema")"
grep -qxF "Atualizando Tabela _SALDOS_UPDATE [0]" "$work/sistema" || fail "balance update log: $(grep -F "Atualizando" "$work/sistema")"
# No key was stale, so nothing was loaded whole again.
if grep -E "^Atualizando Tabela _[A-Z_]+ " "$work/sistema" | grep -vqE "_(CLIENTES|CLIENTESCONTATO|CLIENTESRELACIONAMENTO|PRODUTOS|SALDOS)_UPDATE "; then
  fail "the system update reloaded keys: $(grep -F "Atualizando" "$work/sistema")"
fi
query "SELECT count(*) FROM cp" | grep -qF "\"rows\":[[$((customers + 1))]]" \
  || fail "customers after the update: $(query "SELECT count(*) FROM cp") (were $customers)"
query "SELECT nome, uf FROM cp WHERE codigo = '$code'" | grep -qF '"rows":[["Padaria Teste","MG"]]' \
  || fail "new customer $code: $(query "SELECT nome, uf FROM cp WHERE codigo = '$code'")"
query "SELECT nome FROM cp WHERE codigo = '$held'" | grep -qF '"rows":[["Mercearia Renomeada"]]' \
  || fail "changed customer $held: $(query "SELECT nome FROM cp WHERE codigo = '$held'")"
query "SELECT count(*) FROM cp WHERE nome = 'Mercearia Renomeada'" | grep -qF '"rows":[[1]]' \
  || fail "the changed customer is not one row"
query "SELECT precoVenda, precovendaAnterior FROM produto WHERE codigo = '10002'" | grep -qF "\"rows\":[[12.34,$price]]" \
  || fail "price of 10002: $(query "SELECT precoVenda, precovendaAnterior FROM produto WHERE codigo = '10002'")"
compare update || fail "local tables differ from the server after the system update"

# The customer list's search from the command line finds the new customer by a part of its name.
"$fvctl" customers search "daria tes" --json > "$work/out" 2> "$work/err" || fail "customers search: $(cat "$work/err")"
grep -qF "[\"$code\",\"Padaria Teste\"," "$work/out" || fail "customers search: $(cat "$work/out")"
"$fvctl" customers search "Padaria' Teste" > "$work/out" 2> "$work/err" || fail "customers search with a quote: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "customers search with a quote found: $(cat "$work/out")"
grep -qF "Nenhum registro atende a pesquisa solicitada." "$work/err" || fail "no-row message: $(cat "$work/err")"

# A second update finds nothing newer than the rows it holds.
"$fvctl" sync > "$work/sistema2" 2>&1 || fail "second system update: $(tail -5 "$work/sistema2")"
grep -qxF "Atualizando Tabela _CLIENTES_UPDATE [0]" "$work/sistema2" || fail "customers sent again: $(grep -F "Atualizando" "$work/sistema2")"
grep -qxF "Atualizando Tabela _PRODUTOS_UPDATE [0]" "$work/sistema2" || fail "products sent again: $(grep -F "Atualizando" "$work/sistema2")"

# A customer with an order takes a name that would steer a terminal (colours, a
# cleared screen, a carriage return); plain output shows it escaped, never raw.
buyer=$(query "SELECT CP FROM movim ORDER BY xref LIMIT 1" | sed -n 's/.*"rows":\[\["\([0-9]*\)"\]\].*/\1/p')
[ -n "$buyer" ] || fail "no local order"
second=$(date +%s)
for _ in $(seq 100); do [ "$(date +%s)" -gt "$second" ] && break; sleep 0.05; done
"$appserver" admin --db "$work/demo.db" cliente-nome "$buyer" "$(printf 'Tinta\033[2J\033[31m\rFina')" > "$work/admin" 2>&1 \
  || fail "admin cliente-nome: $(cat "$work/admin")"
"$fvctl" sync > "$work/sistema3" 2>&1 || fail "third system update: $(tail -5 "$work/sistema3")"
for command in "customers search Tinta" "orders list" "customers show $buyer"; do
  "$fvctl" $command > "$work/out" 2> "$work/err" || fail "$command: $(cat "$work/err")"
  grep -qF 'Tinta\x1B[2J\x1B[31m\x0DFina' "$work/out" || fail "$command does not show the name escaped: $(cat -v "$work/out")"
  if grep -q "$(printf '[\033\r]')" "$work/out"; then fail "$command printed steering characters: $(cat -v "$work/out")"; fi
done
"$fvctl" db check > "$work/out" 2>&1 || fail "db check: $(cat "$work/out")"
exit $((failures > 0))
