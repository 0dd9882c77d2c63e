#!/usr/bin/env bash
# Customers registered, changed and deleted from the command line through the
# registration form's rules, against the demo company after the first load.
set -u
fvctl=$1
appserver=$2
. "$(dirname "$0")/appserver.sh"
export FV_SERVER="127.0.0.1:$port:$session"
json() { /usr/bin/python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print($1)" "$2"; }

"$fvctl" init > /dev/null || fail "init"
printf 'bruno123\nnova-senha\n' | "$fvctl" first-access --email bruno@vesmarino.com.br --password-stdin > "$work/out" 2>&1 \
  || fail "first access: $(cat "$work/out")"
"$fvctl" sync cadastros > "$work/sync" 2>&1 || fail "sync: $(tail -3 "$work/sync")"
read -r ibge < <("$fvctl" db query "SELECT IBGE FROM municipios ORDER BY Nome LIMIT 1" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')

# A new company customer: typed in order, looked up on the server (not there),
# numbered from its CNPJ, a contact added once it is stored.
"$fvctl" customers new --set cnpj=11.444.777/0001-61 --set nome="armazém do teste" --set municipio="$ibge" \
  --set logradouro="rua das flores" --set logrnumero=12 --set tipologr=RUA --contact "Marta:Compras:marta@teste.com.br" \
  --json > "$work/new" 2> "$work/err" || fail "customers new: $(cat "$work/err")"
[ "$(json 'd["cp"]["codigo"]' "$work/new")" = 1144477701 ] || fail "code: $(cat "$work/new")"
"$fvctl" customers show 1144477701 --json > "$work/show" 2> "$work/err" || fail "customers show: $(cat "$work/err")"
[ "$(json 'd["cp"]["nome"]' "$work/show")" = "ARMAZÉM DO TESTE" ] || fail "name: $(cat "$work/show")"
[ "$(json 'd["cp"]["endereco"]' "$work/show")" = "RUA RUA DAS FLORES, 12" ] || fail "address: $(cat "$work/show")"
[ -n "$(json 'd["cp"]["cidade"]' "$work/show")" ] || fail "no city: $(cat "$work/show")"
[ "$(json '[c["contato_funcao"] for c in d["contatos"]]' "$work/show")" = "['Compras']" ] || fail "contacts: $(cat "$work/show")"

# Refusals: the document already registered, a CPF with letters; nothing saved, exit 1.
if "$fvctl" customers new --offline --set cnpj=11.444.777/0001-61 --set nome=Outro > "$work/out" 2> "$work/err"; then
  fail "a duplicate document was saved"; fi
grep -qF "CNPJ já utilizado no Registro :" "$work/err" || fail "duplicate message: $(cat "$work/err")"
if "$fvctl" customers new --offline --set TipoPessoa=F --set cnpj=12A.456.789-09 --set nome=Outro > "$work/out" 2> "$work/err"; then
  fail "a CPF with letters was saved"; fi
grep -qF "Não corresponde a um CPF/CNPJ Válido! Averigue." "$work/err" || fail "mask message: $(cat "$work/err")"
if "$fvctl" customers new --offline --set cnpj=11.444.777/0001-16 --set nome=Outro > "$work/out" 2> "$work/err"; then
  fail "a CNPJ whose check digits fail was saved"; fi
[ "$(grep -cxF "CNPJ incorreto, 11.444.777/0001-16 verifique!" "$work/err")" = 2 ] \
  || fail "check digits not refused as typed and at saving: $(cat "$work/err")"
[ "$("$fvctl" db query "SELECT count(*) FROM cp WHERE nome = 'OUTRO'" | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')" = 0 ] \
  || fail "a refused customer was stored"

# A code already in use: the user's text, the engine's cause only in the log.
other=$("$fvctl" db query "SELECT codigo FROM cp WHERE codigo <> '1144477701' LIMIT 1" \
  | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')
if "$fvctl" customers edit 1144477701 --offline --set codigo="$other" > "$work/out" 2> "$work/err"; then
  fail "a code already in use was saved"; fi
grep -qxF "O Registro não pode ser salvo!" "$work/err" || fail "code in use message: $(cat "$work/err")"

# Numbers and dates that are no values: refused naming the field, the record as it was.
query() { "$fvctl" db query "$1" | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"])'; }
credit="SELECT limitecredito, saldoatual, desconto, datacadastro FROM cp WHERE codigo = '1144477701'"
before=$(query "$credit")
# The credit figures are the server's, which every order carries: never typed.
for probe in "limitecredito=1e309|Limite de Crédito" "desconto=NaN|Descto Padrão (%)" "limitecredito=abc|Limite de Crédito" \
  "desconto=-50|Descto Padrão (%)" "datacadastro=0000-00-00|Data Cadastro" "datacadastro=2024-02-30|Data Cadastro" \
  "limitecredito=2000|Limite de Crédito" "saldoatual=5|Disponível"; do
  if "$fvctl" customers edit 1144477701 --offline --set "${probe%%|*}" > "$work/out" 2> "$work/err"; then
    fail "${probe%%|*} was saved"; fi
  grep -qF "campo ${probe#*|}" "$work/err" || fail "${probe%%|*}: $(cat "$work/err")"
done
[ "$(query "$credit")" = "$before" ] || fail "a refused value was stored: $(query "$credit")"

# Typed text drops what would steer a terminal: an escape sequence, a right-to-left override.
"$fvctl" customers edit 1144477701 --offline --set apelido="$(printf 'tinta\033[31m fina\342\200\256')" > "$work/out" 2> "$work/err" \
  || fail "customers edit (steering characters): $(cat "$work/err")"
[ "$(query "SELECT apelido FROM cp WHERE codigo = '1144477701'")" = "[['TINTA[31M FINA']]" ] \
  || fail "steering characters stored: $(query "SELECT apelido FROM cp WHERE codigo = '1144477701'" | cat -v)"

# Changes and the customer sheet.
"$fvctl" customers edit 1144477701 --offline --set apelido=teste --remove-contact Marta --contact Paulo > "$work/out" 2> "$work/err" \
  || fail "customers edit: $(cat "$work/err")"
"$fvctl" customers show 1144477701 --json > "$work/show" 2> "$work/err"
[ "$(json '(d["cp"]["apelido"], [c["contato_nome"] for c in d["contatos"]])' "$work/show")" = "('TESTE', ['Paulo'])" ] \
  || fail "edit: $(cat "$work/show")"
"$fvctl" customers sheet 1144477701 --out "$work/ficha.pdf" > "$work/out" 2> "$work/err" || fail "customers sheet: $(cat "$work/err")"
pdftotext -layout "$work/ficha.pdf" - > "$work/ficha.txt" 2>&1 || fail "pdftotext: $(cat "$work/ficha.txt")"
for expected in "Ficha Cadastral" "ARMAZÉM DO TESTE" "11.444.777/0001-61"; do
  grep -qF "$expected" "$work/ficha.txt" || fail "the sheet lacks \"$expected\""
done

# Deleted with its contacts; then it is gone.
"$fvctl" customers delete 1144477701 > "$work/out" 2> "$work/err" || fail "customers delete: $(cat "$work/err")"
grep -qF "Registro excluído!" "$work/err" || fail "delete message: $(cat "$work/err")"
if "$fvctl" customers show 1144477701 > /dev/null 2>&1; then fail "the deleted customer is still shown"; fi
[ "$("$fvctl" db query "SELECT count(*) FROM contatos WHERE cliente = '1144477701'" | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])')" = 0 ] \
  || fail "contacts left behind"

[ "$failures" -eq 0 ] && echo "fvctl customers: all passed"
exit "$failures"
