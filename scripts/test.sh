#!/usr/bin/env bash
# The project's one test command: installs missing packages, builds everything with the
# address and undefined-behaviour sanitizers, and runs every test. JOBS sets how many
# compilers and tests run at once (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build=${WYN_BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "test.sh: JOBS must be a positive number, not '$jobs'" >&2
  exit 2
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWYN_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure -j "$jobs")

# Worker threads move the progress bar while the main thread paints: those tests run again
# under the thread sanitizer, which needs a build folder of its own. Only their binary is
# built there.
tsan=${WYN_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWYN_TSAN=ON -DWYN_BENCH=OFF >/dev/null
cmake --build "$tsan" -j "$jobs" --target test_controls
(cd "$tsan" && TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" ctest --output-on-failure -j "$jobs" -R '^ProgressTest\.Worker')
