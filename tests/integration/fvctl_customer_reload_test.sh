#!/usr/bin/env bash
# What the device alone holds survives the company's reloads: a customer
# registered offline, with its contact, through the force-update reload and a
# rebuild of its table; the device's user, with its password, through a
# rebuild of the user table the company asked for.
set -u
fvctl=$1
appserver=$2
. "$(dirname "$0")/appserver.sh"
export FV_SERVER="127.0.0.1:$port:$session"
scalar() { "$fvctl" db query "$1" | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["rows"][0][0])'; }
expect_customer() {
  [ "$(scalar "SELECT nome FROM cp WHERE codigo = '1144477701'")" = "ARMAZÉM DO APARELHO" ] || fail "$1: customer lost"
  [ "$(scalar "SELECT group_concat(contato_nome) FROM contatos WHERE cliente = '1144477701'")" = Marta ] \
    || fail "$1: contact lost"
  [ "$(scalar "SELECT count(*) FROM cp")" = "$((company + 1))" ] || fail "$1: the company's customers did not all come"
}

"$fvctl" init > /dev/null || fail "init"
printf 'bruno123\nnova-senha\n' | "$fvctl" first-access --email bruno@vesmarino.com.br --password-stdin > "$work/out" 2>&1 \
  || fail "first access: $(cat "$work/out")"
"$fvctl" sync cadastros > "$work/sync" 2>&1 || fail "sync: $(tail -3 "$work/sync")"
company=$(scalar "SELECT count(*) FROM cp")

"$fvctl" customers new --offline --set cnpj=11.444.777/0001-61 --set nome="armazém do aparelho" \
  --contact "Marta:Compras:marta@teste.com.br" > "$work/out" 2> "$work/err" || fail "customers new: $(cat "$work/err")"

# "Forçar atualização" with the customers at 0: every customer again, the device's kept.
"$fvctl" cache set _CLIENTES 0 > "$work/out" 2>&1 || fail "cache set: $(cat "$work/out")"
"$fvctl" sync --forca-clientes > "$work/sync" 2>&1 || fail "sync --forca-clientes: $(tail -3 "$work/sync")"
grep -qF "Atualizando Tabela _CLIENTES [$company]" "$work/sync" || fail "no full reload: $(grep _CLIENTES "$work/sync")"
expect_customer "forced reload"

# The company changes the statements of the customer and user tables: both are rebuilt.
for table in cp usuarios; do
  "$appserver" admin --db "$work/demo.db" dicionario "$table" Revisao > "$work/out" 2>&1 \
    || fail "admin dicionario $table: $(cat "$work/out")"
done
"$fvctl" sync > "$work/sync" 2>&1 || fail "sync after the rebuild: $(tail -3 "$work/sync")"
"$fvctl" sync structure > "$work/structure" 2>&1 || fail "sync structure: $(cat "$work/structure")"
for table in cp usuarios; do
  grep -q "^mantida $table$" "$work/structure" || fail "$table not rebuilt to the new statement"
done
expect_customer "rebuild"
# "Definir Acesso" on the device that has a seller checks the local password it kept.
FV_SENHA=nova-senha FV_NOVA_SENHA=outra "$fvctl" first-access --email bruno@vesmarino.com.br > "$work/out" 2>&1 \
  || fail "password change after the rebuild: $(cat "$work/out")"
grep -qF "OK. Cadastro do Vendedor Atualizado!" "$work/out" || fail "password change message: $(cat "$work/out")"

[ "$failures" -eq 0 ] && echo "fvctl customer reload: all passed"
exit "$failures"
