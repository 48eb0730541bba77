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

# Every test that starts a thread sharing state with the main thread runs again under the
# thread sanitizer, which needs a build folder of its own: workers moving the progress bar,
# invalidating windows, posting delayed calls and reading strings while the resource set
# is rebound; the install worker with its extraction pool, the setting right of killed runs
# (its clearing spread over the cores), the download thread, and the
# installing and download dialogs and install sequence that start them; and the workers
# of the layers below (drawing, registry, copying, the stand-in platform's events, windows
# and script runner). Only their binaries are built there; nothing of the project's is
# suppressed.
tsan=${WYN_TSAN_BUILD_DIR:-build-tsan}
threaded=(
  'ProgressTest\.Worker' 'DialogTest\.WorkerInvalidations' 'IdleLoopTest\.Worker' 'WindowUpdateTest\.A?Workers'
  'StringLookupTest\.Workers' 'StatusBarTest\.StreamsShowTheirProgress'
  'DownloadDialog\.' 'InstallingDialog\.' 'SequenceRun\.' 'Worker\.' '[A-Za-z]+/WorkerErrors\.'
  'ArchiveTest\.' 'KeptFiles[./]' 'Recovery\.' 'Reinstall\.' 'KeysAlone\.' 'InstallLock\.' 'CopyEngine\.PauseHolds' 'WindowlessInstall\.PauseHolds'
  'WYNThread\.' 'CSingleLock\.' 'WYNString\.CopiesLiveAndDieOnManyThreads' 'Registry\.LongFilesAndConcurrentWriters'
  'GdiDrawing\.TwoThreads' 'GdiUser\.DragDetect' 'Device\.BlitsFromTwoThreads' 'PictureResource\.ThreadsShareTheCache'
  'Room\.ABatchCountsItsChangesOnceAndExactly' 'Room\.ACapacityGivenWhileFilesAreWritten' 'Room\.AWaitOnAFifoHoldsNoMeasureBack'
  'EventsTest\.WorkerPost' 'ScriptTest\.' 'WindowsTest\.WorkerBlits' 'QuickDrawCopyBits\.WorkerBlits' 'Multiprocessing\.'
)
pattern="^($(IFS='|'; echo "${threaded[*]}"))"
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWYN_TSAN=ON -DWYN_BENCH=OFF >/dev/null
cmake --build "$tsan" -j "$jobs" --target test_macsim test_foundation test_drawing test_installdata test_windowing \
  test_controls test_installer
(cd "$tsan" && TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" ctest --output-on-failure -j "$jobs" -R "$pattern")
