#!/usr/bin/env bash
# Builds the program, its tools and the fuzz targets of fuzz/ with clang in build-fuzz, and runs each target for the given time
# (default 30 s), starting from its seeds in fuzz/corpus/<target>/. Fails at the first target
# that crashes, leaks, gets a sanitizer report, takes too long on one input or too much memory;
# the input that did it is kept as build-fuzz/artifacts/<target>-crash-... (or leak-, timeout-,
# oom-) and can be replayed with build-fuzz/fuzz/fuzz_<target> <file>.
# Usage: bash tools/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

seconds=${1:-30}
shift || true
jobs=${DVTN_JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-14 || true)}

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
echo "== build build-fuzz"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DDVTN_BUILD_FUZZ=ON -DDVTN_BUILD_TESTS=OFF -DDVTN_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
# The whole clang build (program and tools too, so CI sees it compile and link with clang).
cmake --build build-fuzz -j"$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

mkdir -p build-fuzz/artifacts
for t in "${targets[@]}"; do
  program=build-fuzz/fuzz/fuzz_$t
  if [ ! -x "$program" ]; then
    echo "fuzz/$t.cpp has no program: add dvtn_fuzz($t) to fuzz/CMakeLists.txt" >&2
    exit 1
  fi
  if [ ! -d "fuzz/corpus/$t" ]; then
    echo "fuzz/$t.cpp has no seeds in fuzz/corpus/$t/" >&2
    exit 1
  fi
  # New inputs go to the build's corpus; the seeds in the source tree stay as they are.
  mkdir -p "build-fuzz/corpus/$t"
  echo "== fuzz $t for ${seconds} s"
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/artifacts/$t-" \
      "$PWD/build-fuzz/corpus/$t" "$PWD/fuzz/corpus/$t" >"build-fuzz/$t.log" 2>&1; then
    tail -n 60 "build-fuzz/$t.log" >&2
    echo "== fuzz $t FAILED (whole output in build-fuzz/$t.log)" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "build-fuzz/$t.log" | tr '\n' ' '
  echo
done
echo "== every fuzz target ran ${seconds} s without a finding"
