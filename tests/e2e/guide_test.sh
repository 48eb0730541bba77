#!/usr/bin/env bash
# Follows docs/making-a-product.md: runs its shell blocks in order, in a fresh folder, on
# this build folder, and checks that the product it makes was installed; then runs them
# again in the same folder, as a reader who goes through the guide twice would.
set -uo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/wyn-guide-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The guide's shell blocks, the first N of them when N is given. After each, a line says
# how it ended ("(a run)" for a block that runs the installer), keeping its status, as a
# reader who pastes it sees it end.
blocks() {
  awk -v last="${1:-0}" '
    /^```sh$/ {on = 1; n++; run = 0; if (last && n > last) exit; next}
    /^```/ {
      if (on) printf "guide_test_status=$?; echo \"guide_test: block %d%s ended with $guide_test_status\"; (exit $guide_test_status)\n", n, run ? " (a run)" : ""
      on = 0; next
    }
    on {if (index($0, "MACSIM_ROOT=")) run = 1; print}' "$source_dir/docs/making-a-product.md"
}
blocks >"$work/steps.sh"
[[ -s "$work/steps.sh" ]] || { echo "guide_test: the guide has no shell blocks"; exit 1; }
runs=$(grep -c '(a run) ended' "$work/steps.sh")

# Pasted into a shell, as a reader would, with WYN unset or naming no checkout: the steps
# that copy from the checkout end with a failure, not with 0 after cp's and sed's errors.
blocks 3 >"$work/first-steps.sh"
for wyn in unset "$work/not-a-checkout"; do
  dir=$(mktemp -d "$work/paste.XXXXXX")
  if [[ $wyn == unset ]]; then
    (cd "$dir" && env -u WYN BUILD="$build_dir" bash "$work/first-steps.sh") >"$dir/output.txt" 2>&1
  else
    (cd "$dir" && WYN=$wyn BUILD="$build_dir" bash "$work/first-steps.sh") >"$dir/output.txt" 2>&1
  fi
  [[ $? != 0 ]] || { cat "$dir/output.txt"; echo "guide_test: with WYN $wyn the first steps ended with 0"; exit 1; }
done
grep -q "set WYN" "$work"/paste.*/output.txt || { echo "guide_test: an unset WYN is not named"; exit 1; }

# The whole guide in one folder: first with WYN and BUILD given relative to it, then again
# with them absolute, over what the first pass left. Each pass installs the product, on
# one disc and on two; a block that ends with a failure ends the pass (-e).
guide=$work/guide
mkdir -p "$guide"
pass=0
for named in relative absolute; do
  pass=$((pass + 1))
  if [[ $named == relative ]]; then
    wyn=$(realpath --relative-to="$guide" "$source_dir")
    build=$(realpath --relative-to="$guide" "$build_dir")
  else
    wyn=$source_dir build=$build_dir
  fi
  output=$work/output-$pass.txt
  (cd "$guide" && WYN=$wyn BUILD=$build timeout 200 bash -euo pipefail "$work/steps.sh") >"$output" 2>&1
  status=$?
  cat "$output"
  [[ $status == 0 ]] || { echo "guide_test: with WYN $named, pass $pass of the guide's steps ended with status $status"; exit 1; }
  grep -qx "Thank you for installing My Product." "$output" || { echo "guide_test: pass $pass: the product was not installed"; exit 1; }
  grep -qx "Found on the second disc." "$output" || { echo "guide_test: pass $pass: the two-disc product was not installed"; exit 1; }
  [[ -s "$guide/my-product/fr-root/Applications/My Product/Read Me.txt" ]] ||
    { echo "guide_test: pass $pass: the French product was not installed"; exit 1; }
  for shot in user-information.png done.png disk-full.png fin.png; do
    [[ -s "$guide/my-product/shots/$shot" ]] || { echo "guide_test: no screenshot $shot"; exit 1; }
  done
  rm -rf "$guide/my-product/shots"
done

# Once more in that folder, with a build whose installer cannot be driven (status 3), and
# with one that ends 0 having installed nothing, pasted without -e: every block that runs
# it ends with a failure, though the roots of the earlier passes hold installed products.
broken=$work/broken-build
mkdir -p "$broken/tools/wynpack" "$broken/tools/wynrc" "$broken/installer/Setup.app/Contents/MacOS"
ln -s "$build_dir/tools/wynpack/wynpack" "$broken/tools/wynpack/wynpack"
ln -s "$build_dir/tools/wynrc/wynrc" "$broken/tools/wynrc/wynrc"
for stub in 'echo "Setup: the script could not drive the run" >&2\nexit 3' 'exit 0'; do
  printf '#!/bin/sh\n%b\n' "$stub" >"$broken/installer/Setup.app/Contents/MacOS/Setup"
  chmod +x "$broken/installer/Setup.app/Contents/MacOS/Setup"
  (cd "$guide" && WYN=$source_dir BUILD=$broken timeout 100 bash "$work/steps.sh") >"$work/output-broken.txt" 2>&1
  failed=$(grep -c '^guide_test: block .* (a run) ended with [1-9]' "$work/output-broken.txt")
  [[ $runs -gt 0 && $failed == "$runs" ]] || {
    cat "$work/output-broken.txt"
    echo "guide_test: with an installer that does '${stub//\\n/; }', $failed of the $runs blocks that run it" \
      "ended with a failure"
    exit 1
  }
done
