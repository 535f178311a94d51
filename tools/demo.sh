#!/usr/bin/env bash
# Runs Glucolamp: the desktop application when a display is reachable, the status-line front end
# otherwise. Installs what is missing and builds what it runs first.
#
# When the invoking user already has Glucolamp set up (their settings name a service address or
# an e-mail), it simply starts the application as that user, with their settings and keyring.
# Otherwise it starts the bundled sample service on loopback and runs against it, signed in to
# its demo account, apart from the user's own Glucolamp: its own settings folder, its own D-Bus
# session and its own unlocked keyring, all in a temporary folder, so that no real token is ever
# read or overwritten. Ctrl-C stops everything it started. It installs only what building and
# running need (tools/packages.txt), none of the tests' desktops or tools.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

say() { printf 'demo: %s\n' "$*" >&2; }

bash tools/install-deps.sh >&2

# The X display, when there is one we may draw on. Under sudo the user's X cookie is not in
# root's home: take it from the user's.
display_reachable() {
  [[ -n "${DISPLAY:-}" ]] || return 1
  if [[ -z "${XAUTHORITY:-}" ]]; then
    local home=$HOME
    if [[ -n "${SUDO_USER:-}" ]]; then home=$(getent passwd "$SUDO_USER" | cut -d: -f6); fi
    if [[ -r "$home/.Xauthority" ]]; then export XAUTHORITY=$home/.Xauthority; fi
  fi
  timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1
}
desktop=0
if display_reachable; then desktop=1; fi

targets=(glucolamp-line glucolamp-sample-service)
if ((desktop)); then targets+=(glucolamp); fi
# The test tree when it is there (tools/test.sh made it); otherwise a tree of the programs alone,
# which needs none of the tests' packages.
build=$root/build/release
if [[ ! -f "$build/build.ninja" ]]; then
  build=$root/build/demo
  if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DGLUCOLAMP_TESTS=OFF -DGLUCOLAMP_BENCHMARKS=OFF >/dev/null
  fi
fi
cmake --build "$build" --target "${targets[@]}" >&2

# The invoking user's own Glucolamp, when set up: the demo is then the application itself.
user=${SUDO_USER:-$(id -un)}
user_home=$(getent passwd "$user" | cut -d: -f6)
if [[ -n "${SUDO_USER:-}" ]]; then
  user_settings=$user_home/.config/glucolamp/settings.json
else
  user_settings=${XDG_CONFIG_HOME:-$HOME/.config}/glucolamp/settings.json
fi
if [[ -r "$user_settings" ]] && /usr/bin/python3 - "$user_settings" <<'EOF'
import json, sys
try:
    settings = json.load(open(sys.argv[1], encoding="utf-8"))
except (OSError, ValueError):
    sys.exit(1)
set_up = isinstance(settings, dict) and any(isinstance(settings.get(k), str) and settings[k] for k in ("url", "email"))
sys.exit(0 if set_up else 1)
EOF
then
  if ((desktop)); then app=$build/src/desktop/glucolamp; else app=$build/src/line/glucolamp-line; fi
  say "your settings ($user_settings) are set up: starting $(basename "$app") as $user"
  if [[ -n "${SUDO_USER:-}" && "$SUDO_USER" != root ]]; then
    uid=$(id -u "$SUDO_USER")
    exec runuser -u "$SUDO_USER" -- env HOME="$user_home" XDG_RUNTIME_DIR="/run/user/$uid" \
      DBUS_SESSION_BUS_ADDRESS="unix:path=/run/user/$uid/bus" "$app"
  fi
  exec "$app"
fi

demo=$(mktemp -d /tmp/glucolamp-demo.XXXXXX)
app="" helpers=()
# Processes that still carry the demo's runtime folder in their environment: everything the demo
# started and whatever those started in turn (a request's curl, when the application was killed
# in the middle of one). This shell and its own subshells are not counted.
strays() {
  local pid
  for pid in $(grep -lsz "^XDG_RUNTIME_DIR=$demo/run\$" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3); do
    # The grep and the subshells of this very search are gone by now.
    [[ "$pid" == "$$" || "$pid" == "$BASHPID" || ! -d /proc/$pid ]] || echo "$pid"
  done
}
stop() {
  trap - INT TERM EXIT USR1
  # The application first, while the bus and the keyring it talks to are still there.
  if [[ -n "$app" ]]; then
    kill -TERM "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  if ((${#helpers[@]})); then kill -TERM "${helpers[@]}" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  local left=""
  for _ in $(seq 10); do
    left=$(strays)
    [[ -n "$left" ]] || break
    kill -TERM $left 2>/dev/null || true
    sleep 0.2
  done
  if [[ -n "$left" ]]; then kill -KILL $left 2>/dev/null || true; fi
  rm -rf "$demo"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Everything the demo writes lives in its folder.
export HOME=$demo XDG_CONFIG_HOME=$demo/config XDG_DATA_HOME=$demo/data XDG_CACHE_HOME=$demo/cache \
  XDG_RUNTIME_DIR=$demo/run
mkdir -p "$XDG_CONFIG_HOME/glucolamp" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL SSH_AUTH_SOCK

# Waits up to ten seconds for a file to have a first line.
first_line() {
  local file=$1 line=""
  for _ in $(seq 100); do
    if [[ -s "$file" ]] && IFS= read -r line <"$file" && [[ -n "$line" ]]; then
      printf '%s\n' "$line"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# A private session bus (one that starts no notification server on demand: the demo's
# notifications go nowhere) and an unlocked keyring on it.
dbus-daemon --config-file="$root/tools/session-bus/session.conf" --nofork --nopidfile --print-address=3 3>"$demo/bus" </dev/null >/dev/null 2>&1 &
helpers+=($!)
DBUS_SESSION_BUS_ADDRESS=$(first_line "$demo/bus") || {
  say "the private D-Bus session did not start"
  exit 1
}
export DBUS_SESSION_BUS_ADDRESS
# In the foreground (for us, in the background) so that its process is ours to stop.
printf %s glucolamp-demo | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
helpers+=($!)

# The sample service, plain HTTP on loopback.
"$build/tools/sample-service/glucolamp-sample-service" --http </dev/null >"$demo/service" 2>/dev/null &
helpers+=($!)
listening=$(first_line "$demo/service") || {
  say "the sample service did not start"
  exit 1
}
url=${listening#listening }

email=demo@glucolamp.org
/usr/bin/python3 - "$XDG_CONFIG_HOME/glucolamp/settings.json" "$url" "$email" <<'EOF'
import json, sys
path, url, email = sys.argv[1:]
with open(path, "w") as f:
    json.dump({"url": url, "email": email}, f, ensure_ascii=False, indent=2)
EOF

# Signed in for the newcomer: the demo account's token goes into the demo keyring, as a sign-in
# would put it there. Should that fail, the application asks for the password (glucolamp).
if ! /usr/bin/python3 tools/demo-sign-in.py "$url" "$email" glucolamp; then
  say "could not sign in to the sample service; sign in with $email / glucolamp"
fi

say "sample service: $url (account $email, password glucolamp)"
say "settings: $XDG_CONFIG_HOME/glucolamp/settings.json; Ctrl-C stops the demo"
if ((desktop)); then
  say "starting the desktop application on $DISPLAY"
  "$build/src/desktop/glucolamp" <&0 &
else
  say "no display: starting glucolamp-line (one JSON line per redraw; kill -USR1 $$ polls at once)"
  "$build/src/line/glucolamp-line" <&0 &
fi
app=$!
trap 'kill -USR1 "$app" 2>/dev/null || true' USR1
# wait returns early when a trapped signal arrives; keep waiting until the application ends.
while kill -0 "$app" 2>/dev/null; do wait "$app" || true; done
