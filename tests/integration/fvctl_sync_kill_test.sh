#!/usr/bin/env bash
# The initial master-data load killed (SIGKILL) at points spread over its run, on one
# device, each run resuming the last: after every kill the database opens and passes its
# integrity check, and every cache-control key is either loaded whole (at the server's
# counter, its tables holding the server's rows) or still stale with its tables as they
# were before the load. The run that completes loads only the keys still stale.
# The demo company's answers are slowed (40 ms per table) so the kills land inside the load.
set -u
fvctl=$1
appserver=$2
work=$(mktemp -d)
export FV_HOME="$work/home" XDG_CONFIG_HOME="$work/config"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$appserver" seed --db "$work/demo.db" > /dev/null || { echo "FAIL: seed"; exit 1; }
"$appserver" serve --db "$work/demo.db" --port 0 --session-port 0 --fault TdmLookUps.GetTabela=delay:40 > "$work/serve.out" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q '^listening' "$work/serve.out" && break; sleep 0.1; done
read -r _ port session < "$work/serve.out"
[ -n "${session:-}" ] || { echo "FAIL: server did not start: $(cat "$work/serve.out")"; exit 1; }
export FV_SERVER="127.0.0.1:$port:$session"

cat > "$work/state.py" <<'PY'
# state.py baseline|reference|check FVCTL SERVER_DB WORK [LABEL]
#   baseline:  counts of the key tables on a device that has only had its first access
#   reference: counts after a whole load, checked against the server for the big tables
#   check:     the state a killed load left; writes WORK/stale (keys still to load)
import json, os, sqlite3, subprocess, sys

mode, fvctl, server_file, work = sys.argv[1:5]
label = sys.argv[5] if len(sys.argv) > 5 else mode
server = sqlite3.connect(server_file)
failed = []

def fail(text):
    failed.append(text)
    print(f"FAIL: {label}: {text}")

def query(sql):
    answer = subprocess.run([fvctl, "db", "query", sql], capture_output=True, text=True)
    if answer.returncode != 0:
        raise SystemExit(f"FAIL: {label}: query {sql[:60]}...: {answer.stderr.strip()}")
    return json.loads(answer.stdout)["rows"]

# The local tables each key writes during the initial load.
groups = {
    "_PARAMETROS": ["parametros", "parametros_email"],
    "_DEF_BC": ["basereduzitem", "basereduztipo", "basereduz"],
    "_DEF_PISCOFINS": ["basepiscofins_itens", "basepiscofinstipo", "basepiscofins"],
    "_ROTAS": ["rota", "rota_itens"],
    "_VENDEDOR": ["vendedor", "vendedoruf", "vendedorcodigos", "vendedorsegmento", "vendedorclientes"],
    "_CPAGTO": ["condicaopagto", "condicaopagtoitens"],
    "_TABELA": ["tabelaprecos", "tabelaprecosvendedor", "tabelaprecositens"],
    "_CLIENTES": ["cp", "contatos", "relacionamentocp"],
    "_PRODUTOS": ["produto", "saldos"],
}
server_keys = {t: (i, n.lower()) for t, i, n in
               server.execute("SELECT Tabela, ID, NomeTabela FROM controlecache WHERE DisponivelFV = 'Sim'")}
tables_of = {k: groups.get(k, [n]) for k, (_, n) in server_keys.items()}
all_tables = sorted({t for ts in tables_of.values() for t in ts})

# Each fvctl start opens the encrypted file, which takes its time: one statement reads the
# keys, the pending flag and the tables present, one more counts the rows.
def overview():
    rows = query("SELECT 'k', Tabela, ID FROM controlecache UNION ALL SELECT 'v', ImportaCadastros, NULL FROM versao "
                 "UNION ALL SELECT 't', lower(name), NULL FROM sqlite_master WHERE type = 'table'")
    return ({r[1]: r[2] for r in rows if r[0] == "k"}, [r[1] for r in rows if r[0] == "v"][0],
            {r[1] for r in rows if r[0] == "t"})

def counts(present=None):
    if present is None:
        present = overview()[2]
    there = [t for t in all_tables if t in present]
    result = {t: 0 for t in all_tables}
    if there:
        rows = query(" UNION ALL ".join(f"SELECT '{t}', count(*) FROM {t}" for t in there))
        result.update({t: n for t, n in rows})
    return result

# Seller 002: states MG and SP, segments 1 and 2; written here from those rules.
scope = ("uf IN ('MG','SP') AND Disponivel_FV = 'Sim' "
         "AND codigo IN (SELECT Cliente FROM cpsegmentos WHERE ID_Segmento IN ('1','2'))")
big = {
    "cp": f"SELECT count(*) FROM cp WHERE {scope}",
    "contatos": f"SELECT count(*) FROM contatos WHERE cliente IN (SELECT codigo FROM cp WHERE {scope})",
    "produto": "SELECT count(*) FROM produto WHERE length(codigo) = 5 AND DisponivelRemoto = 'Sim' "
               "AND Ativo = 'Sim' AND fabricante IN ('151','152')",
    "saldos": "SELECT count(DISTINCT substr(codigo, 1, 5)) FROM saldos WHERE filial = '00' AND local = '01' "
              "AND codigo NOT LIKE '9%' AND codigo IN (SELECT codigo FROM produto WHERE Ativo = 'Sim' "
              "AND fabricante IN ('151','152'))",
}

if mode == "baseline":
    json.dump(counts(), open(os.path.join(work, "baseline.json"), "w"))
    sys.exit(0)

if mode == "reference":
    full = counts()
    for table, sql in big.items():
        expected = server.execute(sql).fetchone()[0]
        if expected == 0 or full[table] != expected:
            fail(f"reference load: {table} holds {full[table]} rows, the server {expected}")
    json.dump(full, open(os.path.join(work, "reference.json"), "w"))
    sys.exit(1 if failed else 0)

# check
baseline = json.load(open(os.path.join(work, "baseline.json")))
full = json.load(open(os.path.join(work, "reference.json")))
checked = subprocess.run([fvctl, "db", "check"], capture_output=True, text=True)
if checked.returncode != 0 or checked.stdout.strip() != "ok":
    raise SystemExit(f"FAIL: {label}: db check: {checked.stdout.strip()} {checked.stderr.strip()}")
local_keys, pending, present = overview()
if local_keys and set(local_keys) != set(server_keys):
    fail(f"controlecache holds part of the keys: {sorted(set(server_keys) ^ set(local_keys))}")
loaded, stale = set(), set()
for key, (server_id, _) in server_keys.items():
    local_id = local_keys.get(key)
    if local_id == server_id:
        loaded.add(key)
    elif local_id is None or local_id < server_id:
        stale.add(key)
    else:
        fail(f"{key} at {local_id}, past the server's {server_id}")
if pending != "S" and stale:
    fail(f"versao says loaded (ImportaCadastros {pending}) with stale keys {sorted(stale)}")
now = counts(present)
for table in all_tables:
    writers = [k for k, ts in tables_of.items() if table in ts]
    done = [k for k in writers if k in loaded]
    expected, state = (full[table], f"loaded by {done}") if done else (baseline[table], "stale")
    if now[table] != expected:
        fail(f"{table} ({state}) holds {now[table]} rows, expected {expected}")
# What the next run loads: the stale keys; with none stale while the import is pending, all.
following = stale or (set(server_keys) if pending == "S" else set())
with open(os.path.join(work, "stale"), "w") as out:
    out.write("".join(key + "\n" for key in sorted(following)))
print(f"{label}: {len(loaded)} keys loaded, {len(stale)} stale")
sys.exit(1 if failed else 0)
PY

# run.py FVCTL LOG REGEX N: runs "fvctl sync cadastros", its output into LOG, and kills it
# (SIGKILL) as soon as the Nth line matching REGEX is out. Exit 0 killed, 3 finished first.
cat > "$work/run.py" <<'PY'
import os, re, signal, subprocess, sys
fvctl, log, pattern, wanted = sys.argv[1], sys.argv[2], re.compile(sys.argv[3]), int(sys.argv[4])
run = subprocess.Popen([fvctl, "sync", "cadastros"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
seen = 0
with open(log, "w") as out:
    for line in run.stdout:
        out.write(line)
        out.flush()
        seen += bool(pattern.search(line))
        if seen >= wanted:
            os.kill(run.pid, signal.SIGKILL)
            break
    run.wait()
sys.exit(0 if run.returncode == -signal.SIGKILL else 3)
PY

state() { /usr/bin/python3 "$work/state.py" "$1" "$fvctl" "$work/demo.db" "$work" "${2:-$1}"; }
loaded_in() { sed -n 's/^Atualizando Tabela \(_[A-Z_]*\) \[.*/\1/p' "$1" | LC_ALL=C sort -u; }

# The reference: a device loaded without interruption.
FV_HOME="$work/reference" "$fvctl" init > /dev/null || fail "init of the reference"
printf 'bruno123\nnova\n' | FV_HOME="$work/reference" "$fvctl" first-access --email bruno@vesmarino.com.br --password-stdin \
  > "$work/out" 2>&1 || fail "first access of the reference: $(cat "$work/out")"
FV_HOME="$work/reference" state baseline || fail "baseline counts"
FV_HOME="$work/reference" "$fvctl" sync cadastros > "$work/reference.out" 2>&1 || fail "reference load: $(tail -3 "$work/reference.out")"
FV_HOME="$work/reference" state reference || fail "reference counts"
keys=$(grep -c '^\[[0-9]*/[0-9]*\] _' "$work/reference.out")
[ "$keys" -ge 20 ] || { fail "the reference load showed $keys keys"; exit 1; }

"$fvctl" init > /dev/null || fail "init"
printf 'bruno123\nnova\n' | "$fvctl" first-access --email bruno@vesmarino.com.br --password-stdin > "$work/out" 2>&1 \
  || fail "first access: $(cat "$work/out")"
state check "before the load" || fail "state before the load"

# Kill points: "pattern|occurrence". In order: during the structure update and the cache
# seeding, the customer download, the contacts inside the customer key, the balances inside
# the product key, a third and two thirds of the keys, the last key.
points=(
  "^Analiza estrutura|1"
  "^\[4/$keys\] _CLIENTES|1"
  "^Atualizando Tabela _CLIENTES |1"
  "^Atualizando Tabela _PRODUTOS |2"
  "^\[$((keys / 3))/$keys\] |1"
  "^\[$((2 * keys / 3))/$keys\] |1"
  "^\[$keys/$keys\] |1"
)
kills=0
for point in "${points[@]}"; do
  cp "$work/stale" "$work/stale.before"
  /usr/bin/python3 "$work/run.py" "$fvctl" "$work/run.out" "${point%|*}" "${point##*|}"
  rc=$?
  [ "$rc" = 0 ] && kills=$((kills + 1))
  [ "$rc" = 0 ] || [ "$rc" = 3 ] || fail "run for kill point '$point' ended with $rc: $(tail -3 "$work/run.out")"
  # A run loads only what was stale when it started.
  extra=$(LC_ALL=C comm -13 "$work/stale.before" <(loaded_in "$work/run.out"))
  [ -z "$extra" ] || fail "run for '$point' loaded keys that were already loaded: $extra"
  state check "killed at '$point'" || fail "state after the kill at '$point'"
done
[ "$kills" -ge 5 ] || fail "only $kills of ${#points[@]} runs were killed"

cp "$work/stale" "$work/stale.before"
"$fvctl" sync cadastros > "$work/final.out" 2>&1 || fail "the completing load: $(tail -3 "$work/final.out")"
grep -qF "Arquivos Atualizados." "$work/final.out" || fail "the completing load did not finish: $(tail -3 "$work/final.out")"
[ "$(loaded_in "$work/final.out")" = "$(cat "$work/stale.before")" ] \
  || fail "the completing load loaded $(loaded_in "$work/final.out" | tr '\n' ' ')instead of the stale $(tr '\n' ' ' < "$work/stale.before")"
state check "after the completing load" || fail "state after the completing load"
[ ! -s "$work/stale" ] || fail "keys still stale at the end: $(tr '\n' ' ' < "$work/stale")"
"$fvctl" db query "SELECT ImportaCadastros FROM versao" | grep -qF '"rows":[["N"]]' || fail "ImportaCadastros not N at the end"
exit $((failures > 0))
