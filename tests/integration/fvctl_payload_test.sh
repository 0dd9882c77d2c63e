#!/usr/bin/env bash
# fvctl payload encode / recode / dump, from a fixture through every wrapping.
set -eu
fvctl=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FV_HOME="$work/home" XDG_CONFIG_HOME="$work/config"
py=/usr/bin/python3

cat > "$work/fixture.json" <<'JSON'
{"tables":[{"name":"QClientes","columns":[
  {"name":"Codigo","type":"AnsiString","size":6,"precision":0,"scale":0,"nullable":false},
  {"name":"Nome","type":"WideString","size":60,"precision":0,"scale":0,"nullable":true},
  {"name":"Limite","type":"FmtBCD","size":0,"precision":18,"scale":2,"nullable":true},
  {"name":"Saldo","type":"Currency","size":0,"precision":0,"scale":0,"nullable":true},
  {"name":"Ativo","type":"Boolean","size":0,"precision":0,"scale":0,"nullable":true},
  {"name":"DHUA","type":"DateTime","size":0,"precision":0,"scale":0,"nullable":true},
  {"name":"Nascimento","type":"Date","size":0,"precision":0,"scale":0,"nullable":true},
  {"name":"Hora","type":"Time","size":0,"precision":0,"scale":0,"nullable":true},
  {"name":"Foto","type":"Blob","size":0,"precision":0,"scale":0,"nullable":true},
  {"name":"Visitas","type":"Int32","size":0,"precision":0,"scale":0,"nullable":true}],
 "rows":[
  {"Codigo":"000001","Nome":"Padaria São João","Limite":"1500.50","Saldo":"12.3456","Ativo":true,
   "DHUA":"2026-12-14T08:30:15.250","Nascimento":"1980-02-29","Hora":"23:05:09.999","Foto":"AAEC","Visitas":42},
  {"Codigo":"000002","Nome":null,"Limite":null,"Saldo":null,"Ativo":null,"DHUA":null,"Nascimento":null,
   "Hora":null,"Foto":null,"Visitas":null}]}]}
JSON

"$fvctl" payload encode "$work/fixture.json" "$work/clientes.adbs"
head -c 4 "$work/clientes.adbs" | grep -q ADBS
"$fvctl" payload recode "$work/clientes.adbs" "$work/again.adbs"
cmp "$work/clientes.adbs" "$work/again.adbs"
"$fvctl" payload dump "$work/clientes.adbs" > "$work/dump.json"

# The dump says what the fixture says.
$py - "$work/fixture.json" "$work/dump.json" <<'PY'
import json, sys
a, b = (json.load(open(p, encoding="utf-8")) for p in sys.argv[1:3])
assert a == b, "dump differs:\n%s\n%s" % (a, b)
PY

# The same dataset inside saved DataSnap answers of every layout, and as a bare payload.
$py - "$work" <<'PY'
import base64, json, sys, zlib
work = sys.argv[1]
raw = open(work + "/clientes.adbs", "rb").read()
b64 = base64.b64encode(zlib.compress(raw)).decode()
payload = "\r\n".join(b64[i:i + 76] for i in range(0, len(b64), 76))
def string(i, text, older):
    if older:
        return {"type": "Data.DBXJSON.TJSONString", "id": i, "fields": {"FStrBuffer": {
            "type": "System.SysUtils.TStringBuilder", "id": i + 100,
            "fields": {"FData": text, "FLength": len(text), "FMaxCapacity": 2147483647}}, "FOwned": True}}
    return {"type": "System.JSON.TJSONString", "id": i, "fields": {"FValue": text, "FIsNull": False, "FOwned": True}}
def marshalled(older):
    return {"type": "Data.FireDACJSONReflect.TFDJSONDataSets", "id": 1, "fields": {"FDataSets": {
        "type": "System.JSON.TJSONObject", "id": 2, "fields": {"FMembers": [{"type": "System.JSON.TJSONPair", "id": 3,
        "fields": {"FJsonString": string(4, "QClientes", older), "FJsonValue": string(5, payload, older), "FOwned": True}}],
        "FOwned": True}}}}
for name, value in (("newer", marshalled(False)), ("older", marshalled(True)), ("plain", {"QClientes": payload})):
    with open("%s/answer-%s.json" % (work, name), "w") as f:
        f.write(json.dumps({"result": [value]}).replace("/", "\\/"))
open(work + "/payload.txt", "w").write(payload)
PY
for input in answer-newer.json answer-older.json answer-plain.json payload.txt; do
  "$fvctl" payload dump "$work/$input" > "$work/out.json"
  cmp "$work/dump.json" "$work/out.json" || { echo "FAIL: $input dumps differently"; exit 1; }
done

# Bad input: a clear message and a non-zero exit, never a crash.
printf 'ADBS\x0b\x00\x00\x00\xff\xff\x00\x00' > "$work/bad.adbs"
if "$fvctl" payload dump "$work/bad.adbs" 2> "$work/err"; then echo "FAIL: bad file accepted"; exit 1; fi
grep -q "deslocamento" "$work/err" || { echo "FAIL: no offset in: $(cat "$work/err")"; exit 1; }
echo '{"tables":[{"name":"T","columns":[{"name":"A","type":"Nada"}],"rows":[]}]}' > "$work/badtype.json"
if "$fvctl" payload encode "$work/badtype.json" "$work/x" 2> "$work/err"; then echo "FAIL: bad type accepted"; exit 1; fi
grep -q "desconhecido" "$work/err"
echo ok
