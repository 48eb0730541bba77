#!/usr/bin/env bash
# Follows docs/making-a-product.md: runs its shell blocks in order, in a fresh folder, on
# this build folder, and checks that the product it makes was installed.
set -uo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/wyn-guide-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The guide's shell blocks, the first N of them when N is given.
blocks() {
  awk -v last="${1:-0}" '/^```sh$/ {on = 1; n++; if (last && n > last) exit; next} /^```/ {on = 0} on' \
    "$source_dir/docs/making-a-product.md"
}
blocks >"$work/steps.sh"
[[ -s "$work/steps.sh" ]] || { echo "guide_test: the guide has no shell blocks"; exit 1; }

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
(cd "$work" && WYN=$source_dir BUILD=$build_dir timeout 100 bash -euo pipefail steps.sh) >"$work/output.txt" 2>&1
status=$?
cat "$work/output.txt"
[[ $status == 0 ]] || { echo "guide_test: the guide's steps ended with status $status"; exit 1; }
grep -qx "Thank you for installing My Product." "$work/output.txt" || { echo "guide_test: the product was not installed"; exit 1; }
for shot in user-information.png done.png disk-full.png fin.png; do
  [[ -s "$work/my-product/shots/$shot" ]] || { echo "guide_test: no screenshot $shot"; exit 1; }
done
