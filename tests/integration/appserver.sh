# Sourced by the command-line tests: a reference server with the demo company
# on free loopback ports, in a work folder that goes away at exit.
# Needs $appserver ($appserver_options: more options of `serve`); sets $work, $server, $port, $session, $failures and fail().
work=$(mktemp -d)
export FV_HOME="$work/home" XDG_CONFIG_HOME="$work/config"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$appserver" seed --db "$work/demo.db" > /dev/null || { echo "FAIL: seed"; exit 1; }
"$appserver" serve --db "$work/demo.db" --port 0 --session-port 0 ${appserver_options:-} > "$work/serve.out" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do grep -q '^listening' "$work/serve.out" && break; sleep 0.1; done
read -r _ port session < "$work/serve.out"
