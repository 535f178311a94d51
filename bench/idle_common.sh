# Shared by the idle benchmarks (sourced, after `root` is set): a scratch folder `work` and the
# list `pids` of what to stop on exit, the sample service on loopback with the demo account
# signed in, and the per-process counters they sample.

work=$(mktemp -d /tmp/glucolamp-idle.XXXXXX)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

# Starts the sample service (its pid added to `pids`), signs the demo account in, puts the token
# in the session's keyring and writes settings pointing at the service under $1/config.
# Sets `url`.
start_signed_in_service() {
  local work=$1 build=$2 token
  "$build/tools/sample-service/glucolamp-sample-service" --http >"$work/service" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [[ -s "$work/service" ]] && break; sleep 0.1; done
  url=$(sed -n 's/^listening //p' "$work/service")
  token=$(curl -s -X POST -H 'Content-Type: application/json' \
    -d '{"email":"demo@glucolamp.org","password":"glucolamp","device":"bench"}' "$url/api/v1/auth/login" |
    /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])')
  /usr/bin/python3 - "$token" <<'PY'
import sys, gi
gi.require_version("Secret", "1")
from gi.repository import Secret
schema = Secret.Schema.new("org.glucolamp.Glucolamp", Secret.SchemaFlags.DONT_MATCH_NAME,
                           {"service": Secret.SchemaAttributeType.STRING, "account": Secret.SchemaAttributeType.STRING})
assert Secret.password_store_sync(schema, {"service": "org.glucolamp.Glucolamp", "account": "token"},
                                  Secret.COLLECTION_DEFAULT, "token", sys.argv[1], None)
PY
  mkdir -p "$work/config/glucolamp"
  printf '{"url": "%s"}\n' "$url" >"$work/config/glucolamp/settings.json"
}

# How many readings the sample service has answered so far.
polls() { curl -s "$url/_control/requests" | grep -o '"/api/v1/current"' | wc -l; }

# utime stime cutime cstime (clock ticks), summed voluntary and involuntary switches of all
# threads of process $1
sample() {
  local pid=$1 stat switches=0
  stat=$(cut -d')' -f2 "/proc/$pid/stat")
  for task in /proc/"$pid"/task/*; do
    switches=$((switches + $(awk '/ctxt_switches/ {s += $2} END {print s}' "$task/status")))
  done
  echo "$stat" | awk -v s="$switches" '{print $12, $13, $14, $15, s}'
}
