#!/usr/bin/env bash
# The desktop game under Xvfb at 1920x1080: time to the first window and to a playable board
# (the deal over, nothing moving), CPU per frame drawn during the deal (the game's own, and the
# X server's for the same frames), CPU over 10 s at rest, resident memory. Several runs per
# renderer; prints the medians.
#
#   bench/desktop.sh [--runs N] [--renderers "auto software opengl"] [--rest-seconds S]
#                    [--peer "COMMAND"]... [--settle S]
#
# --peer measures any other program the same way from outside, as a black box, next to the
# game measured the same way (runs interleaved): the first window by polling the X server, then
# after --settle seconds (default 5) CPU over the rest seconds and resident memory of its whole
# process group. CPU per frame only where the program reports its frames (a build of this game
# with PELLAVO_VERBOSE=1 does); "-" otherwise. Each run gets a fresh HOME. Ratios are the
# program's figure over the game's.
#
# Targets: at rest under 0.5 % CPU on every renderer; about 1 ms of CPU per animated frame with
# the default renderer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELLAVO_BUILD_DIR:-$here/build}"
runs=3
renderers="auto software opengl"
rest=10
settle=5
peers=()
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --renderers) renderers="$2"; shift 2 ;;
    --rest-seconds) rest="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --peer) [ -n "${2:-}" ] || { echo "desktop.sh: --peer needs a command" >&2; exit 2; }; peers+=("$2"); shift 2 ;;
    -h|--help) sed -n 2,19p "$0"; exit 0 ;;
    *) echo "desktop.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
for v in runs rest settle; do
  [[ "${!v}" =~ ^[1-9][0-9]*$ ]] || { echo "desktop.sh: --${v/rest/rest-seconds} needs a whole number" >&2; exit 2; }
done

game="$build/pellavo"
[ -x "$game" ] || { echo "desktop.sh: no $game; run scripts/setup first" >&2; exit 1; }
need=()
command -v Xvfb >/dev/null || need+=(xvfb xauth)
if ((${#peers[@]})); then
  command -v xdotool >/dev/null || need+=(xdotool)
  command -v xwininfo >/dev/null || need+=(x11-utils)
fi
if ((${#need[@]})); then
  echo "desktop.sh: installing ${need[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
fi

work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
group=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$group" ] && kill -- "-$group" 2>/dev/null || true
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
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One run: prints "window_ms board_ms frame_cpu_ms xvfb_frame_ms rest_cpu_percent rss_mb renderer
# frames steps".
one_run() {
  local renderer="$1" log="$work/run.log" data="$work/data-$RANDOM"
  mkdir -p "$data"
  local x0
  x0=$(cpu_ticks "$xvfb_pid")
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
  # The X server's CPU from the start to rest (a second after the last frame, when it idles).
  local x1 a b
  x1=$(cpu_ticks "$xvfb_pid")
  a=$(cpu_ticks "$game_pid")
  sleep "$rest"
  b=$(cpu_ticks "$game_pid")
  local rss
  rss=$(awk '/VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$game_pid/status")
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
  local window board frames cpu used steps
  window=$(sed -n 's/.*desktop: window made after \([0-9]*\) ms.*/\1/p' "$log")
  board=$(sed -n 's/.*desktop: at rest after \([0-9]*\) ms.*/\1/p' "$log")
  frames=$(sed -n 's/.*at rest after [0-9]* ms: \([0-9]*\) frames drawn.*/\1/p' "$log")
  cpu=$(sed -n 's/.*frames drawn, \([0-9.]*\) ms of CPU.*/\1/p' "$log")
  used=$(sed -n 's/.*desktop: renderer \([a-z0-9_]*\).*/\1/p' "$log")
  steps=$(sed -n 's/.*; \([0-9]*\) engine steps.*/\1/p' "$log")
  awk -v w="$window" -v bd="$board" -v f="$frames" -v c="$cpu" -v t="$((b - a))" -v hz="$tck" \
    -v x="$((x1 - x0))" -v s="$rest" -v m="$rss" -v u="$used" -v n="${steps:-0}" \
    'BEGIN {printf "%s %s %.2f %.2f %.2f %s %s %s %s\n", w, bd, (f > 0 ? c / f : 0), (f > 0 ? 1000 * x / hz / f : 0),
            100 * t / hz / s, m, u, f, n}'
}

echo "desktop bench: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1), Xvfb 1920x1080, $runs runs each"
printf '%-10s %-10s %10s %10s %14s %14s %12s %8s %14s\n' renderer "(drew)" "window ms" "board ms" "CPU/frame ms" \
  "Xvfb/frame ms" "rest CPU %" "RSS MB" "frames/steps"
for r in $renderers; do
  : >"$work/results"
  for _ in $(seq "$runs"); do one_run "$r" >>"$work/results"; done
  col() { awk -v c="$1" '{print $c}' "$work/results" | median; }
  printf '%-10s %-10s %10s %10s %14s %14s %12s %8s %14s\n' "$r" "$(awk '{print $7}' "$work/results" | head -1)" \
    "$(col 1)" "$(col 2)" "$(col 3)" "$(col 4)" "$(col 5)" "$(col 6)" "$(col 8)/$(col 9)"
done
echo "CPU/frame: the game's CPU (all its threads) from its first frame to rest over the frames it drew;"
echo "Xvfb/frame: the X server's CPU from the start to rest over the same frames (not in CPU/frame);"
echo "frames/steps: frames drawn and shown, engine steps computed, from the start to rest."

((${#peers[@]})) || exit 0

# ---- black box ------------------------------------------------------------------------------
root_id=$(DISPLAY="$display" xwininfo -root | awk '/Window id:/ {print $4}')
root_id=$((root_id))
# Top-level windows shown on the display, one id a line.
shown() { DISPLAY="$display" xdotool search --maxdepth 1 --onlyvisible --name '' 2>/dev/null | grep -vx "$root_id" || true; }
# /proc/PID/stat of every process, the name (which may hold spaces) cut off: then field 3 is
# the process group and 12-15 the CPU ticks, its own and its reaped children's.
all_stat() { cat /proc/[0-9]*/stat 2>/dev/null || true; }
group_ticks() { all_stat | awk -v g="$1" '{sub(/^.*\) /, "")} $3 == g {t += $12 + $13 + $14 + $15} END {print t + 0}'; }
group_rss_mb() {
  local kb=0 p
  for p in $(all_stat | awk -v g="$1" '{pid = $1; sub(/^.*\) /, "")} $3 == g {print pid}'); do
    kb=$((kb + $(awk '/VmRSS/ {print $2}' "/proc/$p/status" 2>/dev/null || echo 0)))
  done
  echo $((kb / 1024))
}

# One black-box run of a command line: prints "window_ms rest_cpu_percent rss_mb frame_cpu_ms"
# (the last "-" when the program does not report its frames).
one_black_box() {
  local cmd="$1" log="$work/box.log" home="$work/home-$RANDOM"
  mkdir -p "$home"
  local before
  before=$(shown | wc -l)
  local t0
  t0=$(now_ms)
  (cd "$here" && HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$home/.cache" DISPLAY="$display" SDL_AUDIODRIVER=dummy PELLAVO_VERBOSE=1 \
    exec setsid bash -c "exec $cmd" </dev/null >/dev/null 2>"$log") &
  group=$!
  local window=""
  while [ -z "$window" ]; do
    if [ "$(shown | wc -l)" -gt "$before" ]; then window=$(($(now_ms) - t0)); break; fi
    if [ $(($(now_ms) - t0)) -gt 30000 ] || ! kill -0 "$group" 2>/dev/null; then
      echo "desktop.sh: no window from: $cmd" >&2
      tail -3 "$log" >&2
      kill -- "-$group" 2>/dev/null || true
      group=""
      return 1
    fi
    sleep 0.005
  done
  sleep "$settle"
  local a b rss
  a=$(group_ticks "$group")
  sleep "$rest"
  b=$(group_ticks "$group")
  rss=$(group_rss_mb "$group")
  kill -- "-$group" 2>/dev/null || true
  wait "$group" 2>/dev/null || true
  group=""
  local frames cpu
  frames=$(sed -n 's/.*at rest after [0-9]* ms: \([0-9]*\) frames drawn.*/\1/p' "$log" | head -1)
  cpu=$(sed -n 's/.*frames drawn, \([0-9.]*\) ms of CPU.*/\1/p' "$log" | head -1)
  awk -v w="$window" -v t="$((b - a))" -v hz="$tck" -v s="$rest" -v m="$rss" -v f="${frames:-0}" -v c="${cpu:-0}" \
    'BEGIN {printf "%s %.2f %s %s\n", w, 100 * t / hz / s, m, (f > 0 ? sprintf("%.2f", c / f) : "-")}'
}

self="$game --scene area_1 --window 1920x1080 --seed 7"
subjects=("$self" "${peers[@]}")
for i in "${!subjects[@]}"; do : >"$work/box-$i"; done
# Interleaved, so a busy moment of the machine falls on every program alike.
for _ in $(seq "$runs"); do
  for i in "${!subjects[@]}"; do one_black_box "${subjects[$i]}" >>"$work/box-$i"; done
done
echo
echo "black box: first window by polling the X server, then ${settle} s to settle, CPU of the process group over ${rest} s, resident memory of the group"
for i in "${!peers[@]}"; do echo "peer $((i + 1)): ${peers[$i]}"; done
printf '%-44s %10s %11s %8s %13s   %s\n' program "window ms" "rest CPU %" "RSS MB" "CPU/frame ms" "ratios to Pellavo (window, rest CPU, RSS, CPU/frame)"
bcol() { awk -v c="$2" '$c != "-" {print $c}' "$work/box-$1" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b}'; }
for i in "${!subjects[@]}"; do
  name="peer $i"
  [ "$i" -eq 0 ] && name="Pellavo (this tree, default renderer)"
  w=$(bcol "$i" 1) c=$(bcol "$i" 2) m=$(bcol "$i" 3) f=$(bcol "$i" 4)
  ratios="-"
  if [ "$i" -gt 0 ]; then
    ratios="$(ratio "$w" "$(bcol 0 1)") $(ratio "$c" "$(bcol 0 2)") $(ratio "$m" "$(bcol 0 3)") $(ratio "$f" "$(bcol 0 4)")"
  fi
  printf '%-44s %10s %11s %8s %13s   %s\n' "$name" "$w" "$c" "$m" "$f" "$ratios"
done
