#!/usr/bin/env bash
# The desktop game under Xvfb at 1920x1080: time to the first window and to a playable board
# (the deal over, nothing moving), CPU per frame drawn during the deal, CPU over 10 s at rest,
# resident memory. Several runs per renderer; prints the medians.
#
#   bench/desktop.sh [--runs N] [--renderers "auto software opengl"] [--rest-seconds S]
#
# Targets: at rest under 0.5 % CPU on every renderer; about 1 ms of CPU per animated frame with
# the default renderer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELLAVO_BUILD_DIR:-$here/build}"
runs=3
renderers="auto software opengl"
rest=10
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --renderers) renderers="$2"; shift 2 ;;
    --rest-seconds) rest="$2"; shift 2 ;;
    -h|--help) sed -n 2,9p "$0"; exit 0 ;;
    *) echo "desktop.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "desktop.sh: --runs needs a whole number" >&2; exit 2; }
[[ "$rest" =~ ^[1-9][0-9]*$ ]] || { echo "desktop.sh: --rest-seconds needs a whole number" >&2; exit 2; }

game="$build/pellavo"
[ -x "$game" ] || { echo "desktop.sh: no $game; run scripts/setup first" >&2; exit 1; }
if ! command -v Xvfb >/dev/null; then
  echo "desktop.sh: installing xvfb" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends xvfb xauth >&2
fi

work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=""
for n in $(seq 91 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "desktop.sh: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

tck=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One run: prints "window_ms board_ms frame_cpu_ms rest_cpu_percent rss_mb renderer".
one_run() {
  local renderer="$1" log="$work/run.log" data="$work/data-$RANDOM"
  mkdir -p "$data"
  DISPLAY="$display" SDL_AUDIODRIVER=dummy PELLAVO_VERBOSE=1 \
    "$game" --renderer "$renderer" --scene area_1 --window 1920x1080 --data-dir "$data" --seed 7 \
    >/dev/null 2>"$log" &
  game_pid=$!
  local waited=0
  until grep -q "desktop: at rest after" "$log"; do
    sleep 0.1
    waited=$((waited + 1))
    if [ "$waited" -gt 300 ] || ! kill -0 "$game_pid" 2>/dev/null; then
      echo "desktop.sh: the game never came to rest ($renderer):" >&2
      tail -5 "$log" >&2
      return 1
    fi
  done
  local a b
  a=$(cpu_ticks "$game_pid")
  sleep "$rest"
  b=$(cpu_ticks "$game_pid")
  local rss
  rss=$(awk '/VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$game_pid/status")
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
  local window board frames cpu used
  window=$(sed -n 's/.*desktop: window made after \([0-9]*\) ms.*/\1/p' "$log")
  board=$(sed -n 's/.*desktop: at rest after \([0-9]*\) ms.*/\1/p' "$log")
  frames=$(sed -n 's/.*at rest after [0-9]* ms: \([0-9]*\) frames drawn.*/\1/p' "$log")
  cpu=$(sed -n 's/.*frames drawn, \([0-9.]*\) ms of CPU.*/\1/p' "$log")
  used=$(sed -n 's/.*desktop: renderer \([a-z0-9_]*\).*/\1/p' "$log")
  awk -v w="$window" -v bd="$board" -v f="$frames" -v c="$cpu" -v t="$((b - a))" -v hz="$tck" \
    -v s="$rest" -v m="$rss" -v u="$used" \
    'BEGIN {printf "%s %s %.2f %.2f %s %s\n", w, bd, (f > 0 ? c / f : 0), 100 * t / hz / s, m, u}'
}

echo "desktop bench: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1), Xvfb 1920x1080, $runs runs each"
printf '%-10s %-10s %10s %10s %14s %12s %8s\n' renderer "(drew)" "window ms" "board ms" "CPU/frame ms" "rest CPU %" "RSS MB"
for r in $renderers; do
  : >"$work/results"
  for _ in $(seq "$runs"); do one_run "$r" >>"$work/results"; done
  col() { awk -v c="$1" '{print $c}' "$work/results" | median; }
  printf '%-10s %-10s %10s %10s %14s %12s %8s\n' "$r" "$(awk '{print $6}' "$work/results" | head -1)" \
    "$(col 1)" "$(col 2)" "$(col 3)" "$(col 4)" "$(col 5)"
done
