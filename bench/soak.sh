#!/usr/bin/env bash
# Soaks both front ends against the sample service on loopback and reports whether anything
# grows with use: glucolamp-line through thousands of polls forced by SIGUSR1, glucolamp (the
# desktop application) through repeated menu openings, each a click on the badge and an Escape,
# as a user opens it (every opening rebuilds the menu and loads the chart's history). For each:
# resident memory (and of it the anonymous memory, where the heap lives), descriptors and threads
# after a warm-up and at the end, and the growth per 10,000 polls or per 1,000 openings, over the
# whole run and over its second half (a warm-up that lasts longer shows as a difference between
# the two). Bounded in count and time: each part stops after its count or its time, whichever
# comes first, and everything it started ends with it. Reports; asserts nothing.
#
# malloc keeps freed memory for reuse and returns it late, so a growth of a few kB per 1,000 is
# its slack, not a leak; a leak grows steadily through both halves. Compare a quick and a long run.
#
# Usage: bench/soak.sh [quick|long] [line|desktop|both] [build dir, default build/release]
#   quick: 2,000 polls and 300 openings after the warm-up (a few minutes);
#   long: 10,000 polls and 2,000 openings (about half an hour).
# The counts can be set with SOAK_POLLS, SOAK_OPENINGS and SOAK_WARMUP (both parts); the pause with the menu open (seconds)
# with SOAK_MENU_OPEN, default 0.15. SOAK_MENU_REFRESH=1 closes each menu by choosing "Обновить"
# (by keyboard, the fifth row from the bottom) instead of Escape: every opening is then a poll too.
# It starts its own private session (D-Bus, keyring) and X server when not run inside them.
#
# To see what a growth is made of, run glucolamp under heaptrack (heaptrack -o FILE glucolamp)
# through two counts of openings, end it with SIGKILL (so that what it holds counts as kept), and
# compare: heaptrack_print -f LONGER.zst -d SHORTER.zst -l 1. An allocation made once per opening
# shows as N calls for a difference of N openings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ "${GLUCOLAMP_IN_SESSION:-}" != 1 ]]; then
  # The X server first, so that what the bus starts (a notification server) finds it.
  exec bash "$root/tools/xvfb.sh" -s "-screen 0 1024x600x24" bash "$root/tools/session.sh" bash "$0" "$@"
fi
mode=${1:-quick}
parts=${2:-both}
build=${3:-$root/build/release}
case $mode in
  quick) polls_n=2000 openings_n=300 warm_polls=300 warm_openings=100 limit=300 ;;
  long) polls_n=10000 openings_n=2000 warm_polls=1000 warm_openings=200 limit=1800 ;;
  *)
    echo "usage: bench/soak.sh [quick|long] [line|desktop|both] [build dir]" >&2
    exit 2
    ;;
esac
polls_n=${SOAK_POLLS:-$polls_n} openings_n=${SOAK_OPENINGS:-$openings_n}
warm_polls=${SOAK_WARMUP:-$warm_polls} warm_openings=${SOAK_WARMUP:-$warm_openings}
menu_open=${SOAK_MENU_OPEN:-0.15}
# shellcheck source=bench/idle_common.sh
source "$root/bench/idle_common.sh"

start_signed_in_service "$work" "$build"

# "rss_kB anonymous_kB descriptors threads" of process $1
usage() {
  local anon
  anon=$(awk '/^Anonymous:/ {s += $2} END {print s + 0}' "/proc/$1/smaps")
  echo "$(awk '/^VmRSS/ {print $2}' "/proc/$1/status") $anon $(ls "/proc/$1/fd" | wc -l) $(ls "/proc/$1/task" | wc -l)"
}

# How many requests for path $1 the sample service has answered so far.
requests_for() { curl -s "$url/_control/requests" | { grep -o "\"path\":\"$1[?\"]" || true; } | wc -l; }

# Reports the samples in file $1 ("count rss anon fds threads" per line, the first after the
# warm-up), for $2 (what is counted) per $3.
report() {
  local file=$1 what=$2 per=$3
  awk -v what="$what" -v per="$per" '
    { n[NR] = $1; rss[NR] = $2; anon[NR] = $3; fds[NR] = $4; thr[NR] = $5 }
    END {
      last = NR; mid = int((NR + 1) / 2)
      printf "  %-24s %10s %10s %8s %8s\n", "", "resident", "anonymous", "fds", "threads"
      printf "  %-24s %7d kB %7d kB %8d %8d\n", "after the warm-up", rss[1], anon[1], fds[1], thr[1]
      printf "  %-24s %7d kB %7d kB %8d %8d\n", "halfway (" n[mid] - n[1] ")", rss[mid], anon[mid], fds[mid], thr[mid]
      printf "  %-24s %7d kB %7d kB %8d %8d\n", "at the end (" n[last] - n[1] ")", rss[last], anon[last], fds[last], thr[last]
      if (n[last] > n[1])
        printf "  growth per %d %s, whole run:   %+8.1f kB resident, %+8.1f kB anonymous\n", per, what,
          (rss[last] - rss[1]) * per / (n[last] - n[1]), (anon[last] - anon[1]) * per / (n[last] - n[1])
      if (n[last] > n[mid])
        printf "  growth per %d %s, second half: %+8.1f kB resident, %+8.1f kB anonymous\n", per, what,
          (rss[last] - rss[mid]) * per / (n[last] - n[mid]), (anon[last] - anon[mid]) * per / (n[last] - n[mid])
    }' "$file"
}

# glucolamp-line: one poll forced by SIGUSR1, then the line its redraw prints, and again.
soak_line() {
  local fifo=$work/line-out app count=0 total=$((warm_polls + polls_n)) sample_every deadline polls0
  mkfifo "$fifo"
  XDG_CONFIG_HOME=$work/config "$build/src/line/glucolamp-line" </dev/null >"$fifo" 2>/dev/null &
  app=$!
  pids+=("$app")
  exec 3<"$fifo"
  read -r -t 20 -u 3 _ # the first poll's redraw
  sample_every=$((polls_n / 10))
  deadline=$((SECONDS + limit))
  : >"$work/line-samples"
  while ((count < total && SECONDS < deadline)); do
    if ((count == warm_polls)); then
      polls0=$(requests_for /api/v1/current)
      echo "$polls0 $(usage "$app")" >>"$work/line-samples"
    elif ((count > warm_polls && (count - warm_polls) % sample_every == 0)); then
      echo "$(requests_for /api/v1/current) $(usage "$app")" >>"$work/line-samples"
    fi
    kill -USR1 "$app"
    # A redraw of the 15-second timer may come first; a signal while a poll is under way is
    # ignored. Either costs one poll of the count, never a wait: the service counts the polls.
    read -r -t 20 -u 3 _ || break
    count=$((count + 1))
  done
  sleep 0.5 # the last poll's curl has exited
  echo "$(requests_for /api/v1/current) $(usage "$app")" >>"$work/line-samples"
  echo "glucolamp-line, $((count - warm_polls)) polls forced by SIGUSR1 after $warm_polls to warm up," \
    "in $((SECONDS - deadline + limit)) s (the counts are the service's):"
  report "$work/line-samples" polls 10000
  exec 3<&-
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}

# The windows of process $1 that are on screen.
visible_windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }

# Waits until process $1 shows $2 windows, at most 5 s; fails otherwise.
wait_windows() {
  local i
  for ((i = 0; i < 500; i++)); do
    (($(visible_windows "$1") == $2)) && return 0
    sleep 0.01
  done
  return 1
}

# glucolamp: a click on the badge opens the menu, Escape closes it, and again.
soak_desktop() {
  local app count=0 total=$((warm_openings + openings_n)) sample_every deadline x y w h badge missed=0 polls0 loads0
  polls0=$(requests_for /api/v1/current) loads0=$(requests_for /api/v1/history) # the service may have served glucolamp-line
  openbox >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  # No tray in this session: the badge is the application's only surface, and it is shown.
  XDG_CONFIG_HOME=$work/config "$build/src/desktop/glucolamp" </dev/null >/dev/null 2>&1 &
  app=$!
  pids+=("$app")
  wait_windows "$app" 1 || {
    echo "glucolamp: no badge appeared" >&2
    return 1
  }
  for _ in $(seq 200); do (($(requests_for /api/v1/current) > polls0)) && break; sleep 0.1; done
  sleep 1 # the first answer is drawn
  badge=$(xdotool search --onlyvisible --pid "$app" | head -n1)
  eval "$(xdotool getwindowgeometry --shell "$badge")"
  x=$((X + WIDTH / 2)) y=$((Y + HEIGHT / 2)) w=$WIDTH h=$HEIGHT
  sample_every=$((openings_n / 10))
  deadline=$((SECONDS + limit))
  : >"$work/desktop-samples"
  while ((count < total && SECONDS < deadline)); do
    if ((count == warm_openings)) || ((count > warm_openings && (count - warm_openings) % sample_every == 0)); then
      sleep 0.5 # the last history load has ended
      echo "$count $(usage "$app")" >>"$work/desktop-samples"
    fi
    xdotool mousemove "$x" "$y" click 1
    if ! wait_windows "$app" 2; then
      missed=$((missed + 1))
      ((missed > 20)) && break
      continue
    fi
    sleep "$menu_open" # the chart's history arrives while the menu is open
    if [[ ${SOAK_MENU_REFRESH:-} == 1 ]]; then
      xdotool key Up Up Up Up Up Return
    else
      xdotool key Escape
    fi
    wait_windows "$app" 1 || break
    xdotool mousemove 0 0 # off the badge, so that its tooltip does not stay up
    count=$((count + 1))
  done
  sleep 0.5
  echo "$count $(usage "$app")" >>"$work/desktop-samples"
  echo "glucolamp, $((count - warm_openings)) menu openings from the badge (${w}x${h} px) after" \
    "$warm_openings to warm up, in $((SECONDS - deadline + limit)) s, $(($(requests_for /api/v1/history) - loads0)) history loads," \
    "$(($(requests_for /api/v1/current) - polls0)) polls, $missed clicks that opened nothing:"
  report "$work/desktop-samples" openings 1000
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}

case $parts in
  line) soak_line ;;
  desktop) soak_desktop ;;
  both)
    soak_line
    soak_desktop
    ;;
  *)
    echo "usage: bench/soak.sh [quick|long] [line|desktop|both] [build dir]" >&2
    exit 2
    ;;
esac
