#!/usr/bin/env bash
# Builds the save file reader's fuzzer with the "fuzz" preset (clang + libFuzzer) and runs it
# for 60 s (FUZZ_SECONDS to change), starting from the save fixtures. Not run in CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build build-fuzz --target profile_reader_fuzz

work=build-fuzz/fuzz-profile
mkdir -p "$work/corpus" "$work/artifacts"
exec build-fuzz/fuzz/profile_reader_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" tests/fixtures/save
