#!/usr/bin/env bash
# Runs scripts/demo.sh headless on the tests' own build and checks that the places it
# prints exist, and that --help prints only the usage.
set -uo pipefail
source_dir=$1
build_dir=$2
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/wyn-demo-test.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT

# --help prints the usage, every line of it and nothing of the script below it.
help=$("$source_dir/scripts/demo.sh" --help) || { echo "demo_test: --help ended with status $?"; exit 1; }
if [[ $(head -n 1 <<<"$help") != "The project's run command"* || $(tail -n 1 <<<"$help") != "  JOBS "* ]]; then
  echo "demo_test: --help printed more or less than the usage:"; echo "$help"; exit 1
fi

# Without a display, a MACSIM_DISPLAY asking for one is replaced, and the demo says so.
output=$(env -u DISPLAY MACSIM_DISPLAY=x11 WYN_DEMO_BUILD="$build_dir" WYN_DEMO_SANDBOX="$sandbox" \
         timeout 100 "$source_dir/scripts/demo.sh" 2>&1)
status=$?
echo "$output"
[[ $status == 0 ]] || { echo "demo_test: demo.sh ended with status $status"; exit 1; }
grep -qF "demo.sh: MACSIM_DISPLAY=x11 is replaced by headless (no DISPLAY is set)" <<<"$output" ||
  { echo "demo_test: demo.sh did not say it replaced MACSIM_DISPLAY"; exit 1; }
for label in "installed product" "uninstall log" "screenshots"; do
  path=$(sed -n "s/^$label: //p" <<<"$output")
  if [[ -z "$path" || ! -e "$path" ]]; then
    echo "demo_test: demo.sh printed no existing $label ('$path')"
    exit 1
  fi
done
shots=$(sed -n 's/^screenshots: //p' <<<"$output")
[[ -n $(find "$shots" -name '*.png') ]] || { echo "demo_test: no screenshot"; exit 1; }

# A damaged archive: the run ends with status 2 and its message is in a screenshot.
output=$(env -u DISPLAY WYN_DEMO_BUILD="$build_dir" WYN_DEMO_SANDBOX="$sandbox" \
         timeout 100 "$source_dir/scripts/demo.sh" --damaged-archive 2>&1)
status=$?
echo "$output"
[[ $status == 2 ]] || { echo "demo_test: demo.sh --damaged-archive ended with status $status"; exit 1; }
[[ $output == *"the product was not installed"* && $output != *"installed product: "* ]] ||
  { echo "demo_test: demo.sh --damaged-archive named an installed product"; exit 1; }
shots=$(sed -n 's/^screenshots: //p' <<<"$output" | tail -1)
[[ -s "$shots/damaged-archive-message.png" ]] || { echo "demo_test: no screenshot of the message"; exit 1; }

# A display nobody answers: said at once, before anything runs.
output=$(DISPLAY=:4095 MACSIM_DISPLAY= WYN_DEMO_BUILD="$build_dir" "$source_dir/scripts/demo.sh" 2>&1)
status=$?
[[ $status == 2 && $output == *'no X server answers on the display ":4095"'* ]] ||
  { echo "demo_test: a missing display gave status $status: $output"; exit 1; }
exit 0
