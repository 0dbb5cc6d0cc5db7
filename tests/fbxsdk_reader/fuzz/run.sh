#!/usr/bin/env bash
# Builds the FBX reader's fuzz targets (clang, libFuzzer, ASan and UBSan) and runs each for a
# while on a corpus seeded with the test fixtures.
# Usage: run.sh [seconds per target, default 30] [build folder, default build-fuzz]
set -euo pipefail
cd "$(dirname "$0")/../../.."
seconds=${1:-30}
build=${2:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMDR_FUZZ=ON -DMDR_SANITIZE=ON \
  -DMDR_BENCH=OFF -DMDR_ONLY="platform/fbxsdk;tests/fbxsdk_reader" > /dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_fbx_binary fuzz_fbx_text fuzz_fbx_record > "$build/fuzz-build.log" ||
  { tail -40 "$build/fuzz-build.log"; exit 1; }
seeds=tests/fbxsdk_reader/fixtures
for target in binary text record; do
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus"
  rm -f "$build/fuzz-corpus/$target-"*
  echo "== fuzz_fbx_$target for ${seconds}s =="
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/bin/fuzz_fbx_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$build/fuzz-corpus/$target-" "$corpus" "$seeds" 2>&1 |
    grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)" || true
  if ls "$build/fuzz-corpus/$target-"* > /dev/null 2>&1; then
    echo "fuzz_fbx_$target found a failure: $(ls "$build/fuzz-corpus/$target-"*)"
    exit 1
  fi
done
