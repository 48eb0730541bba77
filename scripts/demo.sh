#!/usr/bin/env bash
# The project's run command: builds the installer and the sample product, lays the sample
# on a simulated disc "/Volumes/CD1" in a fresh sandbox, and starts the installer from it.
#
# With DISPLAY set the installer opens in an X11 window and you click through it; without
# one (or with MACSIM_DISPLAY=headless) it runs headless, a script answers every page, and
# each page is saved as a screenshot. Either way it ends by printing where the installed
# product, its uninstall log and the screenshots are. A DISPLAY that no X server answers
# is reported before anything is built.
#
#   scripts/demo.sh                   build (optimised, in build-demo) and run
#   scripts/demo.sh --script          let the script answer the pages even with a display
#   scripts/demo.sh --damaged-archive damage the product's archive first, to see how the
#                                     installer says so (headless: its message is saved
#                                     as a screenshot, and the run ends with status 2)
#
# Settings (environment):
#   WYN_DEMO_BUILD    an existing build folder to run from, as it stands: no packages are
#                     installed and nothing is built (the tests use their own build this way)
#   WYN_DEMO_SANDBOX  the folder the sandbox is made in (default: a new one under /tmp);
#                     it is kept, for you to look at
#   MACSIM_DISPLAY    headless runs without a screen even when DISPLAY is set; the demo
#                     sets it itself otherwise (x11 with a DISPLAY, headless without),
#                     and says so when it replaces a value of yours. MACSIM_ROOT,
#                     MACSIM_SCRIPT, MACSIM_SHOTS and MACSIM_JOURNAL are the sandbox's own.
#   JOBS              parallel build jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

scripted=0
damaged=0
for arg in "$@"; do
  case "$arg" in
    --script) scripted=1 ;;
    --damaged-archive) damaged=1 ;;
    -h|--help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "demo.sh: unknown argument '$arg' (see --help)" >&2; exit 2 ;;
  esac
done
headless=0
[[ -z "${DISPLAY:-}" || "${MACSIM_DISPLAY:-}" == headless ]] && headless=1
[[ $headless == 1 ]] && scripted=1
display=x11
[[ $headless == 1 ]] && display=headless
if [[ -n "${MACSIM_DISPLAY:-}" && "$MACSIM_DISPLAY" != "$display" ]]; then
  echo "demo.sh: MACSIM_DISPLAY=$MACSIM_DISPLAY is replaced by $display" \
    "($([[ -z "${DISPLAY:-}" ]] && echo "no DISPLAY is set" || echo "DISPLAY is $DISPLAY"))" >&2
fi

# Whether an X server answers on $DISPLAY: asked directly when xdpyinfo is there, else by
# the server's socket (local displays) or port (remote ones).
display_answers() {
  if command -v xdpyinfo >/dev/null 2>&1; then
    timeout 5 xdpyinfo >/dev/null 2>&1
    return
  fi
  local host=${DISPLAY%%:*} number=${DISPLAY##*:}
  number=${number%%.*}
  [[ $number =~ ^[0-9]+$ ]] || return 1
  if [[ -z $host || $host == unix ]]; then
    [[ -S /tmp/.X11-unix/X$number ]]
  else
    timeout 5 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
  fi
}
if [[ $headless == 0 ]] && ! display_answers; then
  echo "demo.sh: no X server answers on the display \"$DISPLAY\"." >&2
  echo "  Start one (for example 'Xvfb :55 &'), or run headless: 'env -u DISPLAY scripts/demo.sh'" >&2
  echo "  or 'MACSIM_DISPLAY=headless scripts/demo.sh'." >&2
  exit 2
fi

if [[ -n "${WYN_DEMO_BUILD:-}" ]]; then
  build=$(cd "$WYN_DEMO_BUILD" && pwd)
else
  scripts/deps.sh
  build=$source_dir/build-demo
  jobs=${JOBS:-$(nproc)}
  echo "demo.sh: building the installer and the sample product in $build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWYN_TESTS=OFF -DWYN_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target wyn_installer sample_product
fi
program=$build/installer/Setup.app/Contents/MacOS/Setup
sample=$build/sample
for need in "$program" "$sample/Setup files/archive.zwyn"; do
  if [[ ! -e "$need" ]]; then
    echo "demo.sh: $need is missing from the build" >&2
    exit 1
  fi
done

# The sandbox: the simulated Mac's root, and the screenshots beside it.
if [[ -n "${WYN_DEMO_SANDBOX:-}" ]]; then
  mkdir -p "$WYN_DEMO_SANDBOX"
  sandbox=$(mktemp -d "$(cd "$WYN_DEMO_SANDBOX" && pwd)/wyn-demo.XXXXXX")
else
  sandbox=$(mktemp -d /tmp/wyn-demo.XXXXXX)
fi
root=$sandbox/root
shots=$sandbox/screenshots
disc=$root/Volumes/CD1
mkdir -p "$disc/Setup.app/Contents/MacOS" "$disc/Setup.app/Contents/Resources" "$shots"

# The disc as a product ships it: the installer bundle around its data folder, and the
# folder the product copies from the disc itself.
cp "$program" "$disc/Setup.app/Contents/MacOS/Setup"
cp -R "$sample/Setup files" "$disc/Setup.app/Contents/Resources/Setup files"
cp -R "$sample/Goodies" "$disc/Goodies"
printf '/dev/disk0\t/\tfixed\n/dev/disk1\t/Volumes/CD1\tremovable\n' >"$root/.macsim-mounts"
if [[ $damaged == 1 ]]; then
  # 64 bytes inverted a third of the way in; the disc holds no second copy to repair it from.
  python3 - "$disc/Setup.app/Contents/Resources/Setup files/archive.zwyn" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
start = len(data) // 3
data[start:start + 64] = bytes(b ^ 0xFF for b in data[start:start + 64])
open(path, "wb").write(data)
PY
  echo "demo.sh: the product's archive is damaged for this run"
fi

# The pages in order (dialog ids of the sample's resources) and the points of the buttons
# the script presses, in each page's content. Each page stays a moment, as for a reader,
# and is on screen when its screenshot is taken.
script=$sandbox/answers.txt
if [[ $damaged == 1 ]]; then
  # The installer's message about the archive, on screen a moment, then answered.
  cat >"$script" <<'EOF'
wait-window "Wyn installer" 60
sleep 400
shot "damaged-archive-message.png"
key Return
EOF
else
  cat >"$script" <<'EOF'
# welcome
wait-dialog 10 60
sleep 400
click-in-dialog 10 358 357
# licence: accept, then Next
wait-dialog 11 60
sleep 400
click-in-dialog 11 320 304
click-in-dialog 11 358 357
# user information: each field's text replaced
wait-dialog 12 60
sleep 400
click-in-dialog 12 316 123
key End
key Home shift
type "Demo User"
click-in-dialog 12 316 181
key End
key Home shift
type "Demo Company"
click-in-dialog 12 358 357
# setup type: Typical, into the folder offered
wait-dialog 13 60
sleep 400
click-in-dialog 13 358 357
# the files are copied; then the last page
wait-dialog 15 300
sleep 400
click-in-dialog 15 358 357
EOF
fi

export MACSIM_ROOT=$root
export MACSIM_JOURNAL=$sandbox/journal.txt
export MACSIM_SHOTS=$shots
export MACSIM_DISPLAY=$display
if [[ $scripted == 1 ]]; then
  export MACSIM_SCRIPT=$script
  echo "demo.sh: running the installer, the script answering its pages"
else
  echo "demo.sh: the installer opens in a window; click through its pages"
fi

status=0
"$disc/Setup.app/Contents/MacOS/Setup" 2>"$sandbox/installer-errors.txt" || status=$?
cat "$sandbox/installer-errors.txt" >&2

product="$root/Applications/Wyn Sample"
echo
echo "demo.sh: the installer ended with status $status"
echo "sandbox: $sandbox"
if [[ -d "$product" ]]; then
  echo "installed product: $product"
  echo "uninstall log: $product/.uninstallinfos.log"
else
  echo "demo.sh: the product was not installed"
fi
echo "screenshots: $shots"
exit "$status"
