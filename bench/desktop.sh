#!/usr/bin/env bash
# The desktop game under Xvfb at 1920x1080, with sound through a real sound server (a
# PulseAudio null sink of its own; the dummy audio driver where none can run). Each run, in turn:
#
#   start   a new player's default start (launcher, area 1's opening, level 1's deal, the help
#           window up): first window, CPU from exec to a playable board (all the game's threads
#           and its children, read from its own clock at rest), frames drawn, peak and at-rest
#           resident memory, then CPU at rest over the rest seconds, the game's and the sound
#           server's;
#   deal    `--scene area_1` (level 1 straight away): CPU per frame of the deal, the game's and
#           the X server's over the same frames; then the windows before play answered (Enter)
#           and --draws stock draws (the D key), each measured from the key to rest: the game's
#           CPU plus the X server's;
#   quiet   a returning player with sound and music off (set through the options dialog of
#           the automation protocol), at rest on the main menu: clock ticks of the game in the
#           rest seconds (the audio device is closed while nothing is heard).
#
# Prints the medians of --runs runs, runs interleaved. The figures are CPU time read from
# /proc and the game's own clock (never wall time), so other work on the machine costs only
# noise: repeat runs and say how loaded it was.
#
#   bench/desktop.sh [--runs N] [--rest-seconds S] [--draws N] [--renderer NAME]
#                    [--peer "COMMAND"]... [--settle S]
#
# --peer measures any other program the same way from outside, as a black box, next to the
# game measured the same way (runs interleaved): the first window by polling the X server, then
# after --settle seconds (default 5) CPU over the rest seconds and resident memory of its whole
# process group. CPU per frame only where the program reports its frames (a build of this game
# with PELLAVO_VERBOSE=1 does); "-" otherwise. Each run gets a fresh HOME. Ratios are the
# program's figure over the game's.
#
# Goals: CPU from exec to a playable board <= 500 ms; peak resident <= 64 MiB, at rest <= 45 MiB;
# at rest with music on, game + sound server <= 0.5 % of a core; sound and music off, 0 ticks;
# CPU per frame of the deal <= 1.3 ms and per stock draw <= 6 ms, the X server's included.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELLAVO_BUILD_DIR:-$here/build}"
runs=3
rest=10
settle=5
draws=5
renderer=auto
peers=()
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --rest-seconds) rest="$2"; shift 2 ;;
    --draws) draws="$2"; shift 2 ;;
    --renderer) renderer="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --peer) [ -n "${2:-}" ] || { echo "desktop.sh: --peer needs a command" >&2; exit 2; }; peers+=("$2"); shift 2 ;;
    -h|--help) sed -n "2,$(($(grep -n "^set -euo" "$0" | cut -d: -f1) - 1))p" "$0"; exit 0 ;;
    *) echo "desktop.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
for v in runs rest settle draws; do
  [[ "${!v}" =~ ^[1-9][0-9]*$ ]] || { echo "desktop.sh: --${v/rest/rest-seconds} needs a whole number" >&2; exit 2; }
done
[[ "$renderer" =~ ^[a-z0-9_]+$ ]] || { echo "desktop.sh: --renderer needs a renderer name" >&2; exit 2; }

game="$build/pellavo"
[ -x "$game" ] || { echo "desktop.sh: no $game; run scripts/setup first" >&2; exit 1; }
# What the benchmark needs and the tests do not: installed here, not by scripts/setup.
need=()
command -v Xvfb >/dev/null || need+=(xvfb xauth)
command -v xdotool >/dev/null || need+=(xdotool)
command -v xwininfo >/dev/null || need+=(x11-utils)
command -v pulseaudio >/dev/null || need+=(pulseaudio)
if ((${#need[@]})); then
  echo "desktop.sh: installing ${need[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >&2 ||
    echo "desktop.sh: could not install ${need[*]}; going on without" >&2
fi
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "desktop.sh: needs Xvfb and xdotool" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
pulse_pid=""
game_pid=""
group=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$group" ] && kill -- "-$group" 2>/dev/null || true
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null || true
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
for _ in $(seq 100); do DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "desktop.sh: Xvfb did not start:" >&2; tail -3 "$work/xvfb.log" >&2; exit 1; }

# A sound server of our own: a null sink, reached through a socket in the work directory.
audio_env=(SDL_AUDIODRIVER=dummy)
sound="dummy audio driver (no sound server could run)"
if command -v pulseaudio >/dev/null; then
  mkdir -p "$work/pulse" "$work/pulse-home"
  XDG_RUNTIME_DIR="$work/pulse" HOME="$work/pulse-home" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no -L "module-null-sink sink_name=bench" \
    -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" >"$work/pulse.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 50); do [ -S "$work/pulse/native" ] && break; sleep 0.1; done
  if [ -S "$work/pulse/native" ] && kill -0 "$pulse_pid" 2>/dev/null; then
    audio_env=(SDL_AUDIODRIVER=pulseaudio "PULSE_SERVER=unix:$work/pulse/native")
    sound="PulseAudio $(pulseaudio --version | awk '{print $2}'), null sink"
  else
    kill "$pulse_pid" 2>/dev/null || true
    pulse_pid=""
  fi
fi

tck=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
pulse_ticks() { if [ -n "$pulse_pid" ]; then ticks "$pulse_pid"; else echo 0; fi; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
status_mb() { awk -v k="$2:" '$1 == k {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

# Starts the game (arguments after the data dir) with the log in $log; sets game_pid.
start_game() {
  local data="$1"
  shift
  : >"$log"
  env DISPLAY="$display" "${audio_env[@]}" PELLAVO_VERBOSE=1 \
    "$game" --renderer "$renderer" --windowed 1920x1080 --data-dir "$data" --seed 7 "$@" >/dev/null 2>"$log" &
  game_pid=$!
}
stop_game() {
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
}
# Waits until the log has N lines matching the pattern (30 s at most).
wait_lines() {
  local pattern="$1" n="$2" waited=0
  until [ "$(grep -c "$pattern" "$log" || true)" -ge "$n" ]; do
    sleep 0.05
    waited=$((waited + 1))
    if [ "$waited" -gt 600 ] || ! kill -0 "$game_pid" 2>/dev/null; then
      echo "desktop.sh: the game never came to rest:" >&2
      tail -5 "$log" >&2
      return 1
    fi
  done
}
field() { sed -n "$1" "$log" | head -1; }

# start: "window_ms board_ms cpu_to_board_ms frames peak_mb rest_mb rest_game_pct rest_server_pct"
run_start() {
  log="$work/start.log"
  local data="$work/start-$RANDOM"
  mkdir -p "$data"
  start_game "$data"
  wait_lines "desktop: at rest after" 1
  local a p0 b p1 peak rss
  a=$(ticks "$game_pid")
  p0=$(pulse_ticks)
  sleep "$rest"
  b=$(ticks "$game_pid")
  p1=$(pulse_ticks)
  peak=$(status_mb "$game_pid" VmHWM)
  rss=$(status_mb "$game_pid" VmRSS)
  stop_game
  local window board cpu frames
  window=$(field 's/.*desktop: window made after \([0-9]*\) ms.*/\1/p')
  board=$(field 's/.*desktop: at rest after \([0-9]*\) ms.*/\1/p')
  frames=$(field 's/.*at rest after [0-9]* ms: \([0-9]*\) frames drawn.*/\1/p')
  cpu=$(field 's/.*; \([0-9.]*\) ms of CPU since exec.*/\1/p')
  awk -v w="$window" -v bd="$board" -v c="$cpu" -v f="$frames" -v pk="$peak" -v m="$rss" \
    -v g="$((b - a))" -v s="$((p1 - p0))" -v hz="$tck" -v r="$rest" \
    'BEGIN {printf "%s %s %s %s %s %s %.2f %.2f\n", w, bd, c, f, pk, m, 100 * g / hz / r, 100 * s / hz / r}'
}

# deal: "frame_cpu_ms xvfb_frame_ms frames draw_ms..." (draw_ms: the game's and the X server's)
run_deal() {
  log="$work/deal.log"
  local data="$work/deal-$RANDOM"
  mkdir -p "$data"
  local x0 x1
  x0=$(ticks "$xvfb_pid")
  start_game "$data" --scene area_1
  wait_lines "desktop: at rest after" 1
  x1=$(ticks "$xvfb_pid")
  local frames cpu
  frames=$(field 's/.*at rest after [0-9]* ms: \([0-9]*\) frames drawn.*/\1/p')
  cpu=$(field 's/.*frames drawn, \([0-9.]*\) ms of CPU since the first.*/\1/p')
  local out
  out=$(awk -v f="$frames" -v c="$cpu" -v x="$((x1 - x0))" -v hz="$tck" \
    'BEGIN {printf "%.2f %.2f %s", (f > 0 ? c / f : 0), (f > 0 ? 1000 * x / hz / f : 0), f}')
  # The keys go to the focused window: find the game's (its id can take a moment to be listed).
  local win="" tries=0
  while [ -z "$win" ] && [ "$tries" -lt 100 ]; do
    win=$(DISPLAY="$display" xdotool search --pid "$game_pid" 2>/dev/null | head -1 || true)
    [ -n "$win" ] || sleep 0.05
    tries=$((tries + 1))
  done
  [ -n "$win" ] || { echo "desktop.sh: cannot find the game's window" >&2; return 1; }
  DISPLAY="$display" xdotool windowfocus --sync "$win" 2>/dev/null || true
  # The help window, then the goals window, each answered by Enter.
  local rests=0
  for _ in 1 2; do
    DISPLAY="$display" xdotool key Return
    rests=$((rests + 1))
    wait_lines "desktop: at rest again" "$rests"
  done
  local i xa xb game_ms
  for i in $(seq "$draws"); do
    xa=$(ticks "$xvfb_pid")
    DISPLAY="$display" xdotool key d
    rests=$((rests + 1))
    wait_lines "desktop: at rest again" "$rests"
    xb=$(ticks "$xvfb_pid")
    game_ms=$(grep "desktop: at rest again" "$log" | sed -n "${rests}s/.* \([0-9.]*\) ms of CPU since the last rest.*/\1/p")
    out="$out $(awk -v g="$game_ms" -v x="$((xb - xa))" -v hz="$tck" 'BEGIN {printf "%.1f", g + 1000 * x / hz}')"
  done
  stop_game
  echo "$out"
}

# A profile with sound and music off, made once through the automation protocol.
quiet_profile="$work/quiet-profile"
mkdir -p "$quiet_profile"
printf '%s\n' "{\"cmd\":\"boot\",\"data_dir\":\"$quiet_profile\",\"scene\":\"MainMenu\"}" '{"cmd":"advance","seconds":3}' \
  '{"cmd":"press","button":"options"}' '{"cmd":"advance","seconds":1}' '{"cmd":"press","button":"sound"}' \
  '{"cmd":"press","button":"music"}' '{"cmd":"advance","seconds":1}' '{"cmd":"quit"}' |
  SDL_AUDIODRIVER=dummy "$game" --headless >"$work/quiet-profile.log" 2>&1 ||
  { echo "desktop.sh: could not make the quiet profile:" >&2; tail -3 "$work/quiet-profile.log" >&2; exit 1; }

# quiet: "game_ticks"
run_quiet() {
  log="$work/quiet.log"
  local data="$work/quiet-$RANDOM"
  cp -r "$quiet_profile" "$data"
  start_game "$data"
  wait_lines "desktop: at rest after" 1
  local a b
  a=$(ticks "$game_pid")
  sleep "$rest"
  b=$(ticks "$game_pid")
  stop_game
  echo "$((b - a))"
}

: >"$work/start" >"$work/deal" >"$work/quiet"
for _ in $(seq "$runs"); do
  run_start >>"$work/start"
  run_deal >>"$work/deal"
  run_quiet >>"$work/quiet"
done
col() { awk -v c="$2" '{print $c}' "$work/$1" | median; }
draw_all() { awk -v from=4 '{for (i = from; i <= NF; ++i) print $i}' "$work/deal" | median; }
load=$(cut -d' ' -f1-3 /proc/loadavg)

echo "desktop bench: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1), load average $load"
echo "Xvfb 1920x1080, renderer $renderer ($(sed -n 's/.*desktop: renderer \([a-z0-9_]*\).*/\1/p' "$work/start.log" | head -1)), sound: $sound; medians of $runs runs"
printf '%-46s %12s %s\n' "figure" "measured" "goal"
row() { printf '%-46s %12s %s\n' "$1" "$2" "$3"; }
row "first window (ms, wall)" "$(col start 1)" ""
row "playable board (ms, wall)" "$(col start 2)" ""
row "CPU from exec to a playable board (ms)" "$(col start 3)" "<= 500"
row "frames drawn to a playable board" "$(col start 4)" ""
row "peak resident (MiB)" "$(col start 5)" "<= 64"
row "resident at rest (MiB)" "$(col start 6)" "<= 45"
g=$(col start 7) s=$(col start 8)
row "CPU at rest, music on: game + server (%)" "$(awk -v g="$g" -v s="$s" 'BEGIN {printf "%.2f", g + s}') ($g + $s)" "<= 0.5"
row "ticks at rest, sound and music off (${rest} s)" "$(col quiet 1)" "0"
f=$(col deal 1) x=$(col deal 2)
row "CPU per frame of the deal (ms): game + X" "$(awk -v f="$f" -v x="$x" 'BEGIN {printf "%.2f", f + x}') ($f + $x)" "<= 1.3"
row "CPU per stock draw (ms): game + X" "$(draw_all)" "<= 6"
echo "The deal: $(col deal 3) frames; stock draws: $draws a run."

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
    XDG_CACHE_HOME="$home/.cache" DISPLAY="$display" "${audio_env[@]}" PELLAVO_VERBOSE=1 \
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

self="$game --windowed 1920x1080 --seed 7"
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
  [ "$i" -eq 0 ] && name="Pellavo (this tree, a new player)"
  w=$(bcol "$i" 1) c=$(bcol "$i" 2) m=$(bcol "$i" 3) f=$(bcol "$i" 4)
  ratios="-"
  if [ "$i" -gt 0 ]; then
    ratios="$(ratio "$w" "$(bcol 0 1)") $(ratio "$c" "$(bcol 0 2)") $(ratio "$m" "$(bcol 0 3)") $(ratio "$f" "$(bcol 0 4)")"
  fi
  printf '%-44s %10s %11s %8s %13s   %s\n' "$name" "$w" "$c" "$m" "$f" "$ratios"
done
