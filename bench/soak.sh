#!/usr/bin/env bash
# The long play soak: random taps at random moments through the automation protocol on the
# shipped boards of each rule, over many seeds (minutes). The test suite runs the same soak
# with a few seeds. Usage: bench/soak.sh [--seeds N] [--taps N]   (defaults 200 and 300)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${PELLAVO_BUILD_DIR:-$root/build}"
seeds=200
taps=300
while (($#)); do
  case "$1" in
    --seeds) seeds="$2"; shift 2 ;;
    --taps) taps="$2"; shift 2 ;;
    *) echo "soak: unknown option '$1' (known: --seeds N, --taps N)" >&2; exit 2 ;;
  esac
done
[[ "$seeds" =~ ^[1-9][0-9]*$ && "$taps" =~ ^[1-9][0-9]*$ ]] ||
  { echo "soak: --seeds and --taps take whole numbers from 1" >&2; exit 2; }

cmake --build "$build" --target test_board -j 6 >&2
export SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
export PELLAVO_SOAK_SEEDS="$seeds" PELLAVO_SOAK_TAPS="$taps"
exec "$build/tests/test_board" --gtest_filter='ShippedBoards/Soak.*'
