#!/usr/bin/env bash
# The reference server stops within a second of SIGTERM, even while a query
# it was asked for would run for minutes.
set -u
appserver=$1
work=$(mktemp -d)
trap 'kill -9 $server 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$appserver" seed --db "$work/demo.db" > /dev/null || fail "seed"
FV_SERVER_PASSWORD=segredo "$appserver" serve --db "$work/demo.db" --port 0 --session-port 0 --user teste \
  --statement-timeout 600000 > "$work/serve.out" 2>&1 &
server=$!
for _ in $(seq 50); do grep -q '^listening' "$work/serve.out" && break; sleep 0.1; done
read -r _ port _ < "$work/serve.out" || fail "the server did not start"

# An endless query from a client that waits for its answer.
/usr/bin/python3 - "$port" > /dev/null 2>&1 <<'PY' &
import base64, http.client, sys, urllib.parse
query = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"
connection = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]), timeout=60)
auth = base64.b64encode(b"teste:segredo").decode()
connection.request("GET", "/datasnap/rest/TdmLookUps/GetTabela/" + urllib.parse.quote(query, safe="") + "/false",
                   headers={"Authorization": "Basic " + auth})
connection.getresponse().read()
PY
client=$!
sleep 0.7
kill -0 "$client" 2>/dev/null || fail "the endless query was not running"
kill -TERM "$server"
for _ in $(seq 10); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$server" 2>/dev/null; then fail "the server was still running a second after SIGTERM"; fi
wait "$server"; status=$?
kill "$client" 2>/dev/null
[ "$status" -eq 0 ] || fail "the server ended with $status"
echo "appserver stop: passed"
