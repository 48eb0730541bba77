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

output=$(env -u DISPLAY WYN_DEMO_BUILD="$build_dir" WYN_DEMO_SANDBOX="$sandbox" \
         timeout 100 "$source_dir/scripts/demo.sh" 2>&1)
status=$?
echo "$output"
[[ $status == 0 ]] || { echo "demo_test: demo.sh ended with status $status"; exit 1; }
for label in "installed product" "uninstall log" "screenshots"; do
  path=$(sed -n "s/^$label: //p" <<<"$output")
  if [[ -z "$path" || ! -e "$path" ]]; then
    echo "demo_test: demo.sh printed no existing $label ('$path')"
    exit 1
  fi
done
shots=$(sed -n 's/^screenshots: //p' <<<"$output")
[[ -n $(find "$shots" -name '*.png') ]] || { echo "demo_test: no screenshot"; exit 1; }
