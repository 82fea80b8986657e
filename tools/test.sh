#!/usr/bin/env bash
# Builds the program and runs every test: a normal build, then the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, then under ThreadSanitizer.
# Usage: bash tools/test.sh [quick]   (quick: the normal build only)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

jobs=${DVTN_JOBS:-$(nproc)}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

run() {
  local dir=$1; shift
  echo "== build $dir"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "== tests $dir"
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 300
}

run build
if [ "${1:-}" != quick ]; then
  run build-asan -DDVTN_SANITIZE=address,undefined -DDVTN_BUILD_BENCH=OFF
  run build-tsan -DDVTN_SANITIZE=thread -DDVTN_BUILD_BENCH=OFF
fi
