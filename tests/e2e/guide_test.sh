#!/usr/bin/env bash
# Follows docs/making-a-product.md: runs its shell blocks in order, in a fresh folder, on
# this build folder, and checks that the product it makes was installed.
set -uo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/wyn-guide-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

awk '/^```sh$/ {on = 1; next} /^```/ {on = 0} on' "$source_dir/docs/making-a-product.md" >"$work/steps.sh"
[[ -s "$work/steps.sh" ]] || { echo "guide_test: the guide has no shell blocks"; exit 1; }
(cd "$work" && WYN=$source_dir BUILD=$build_dir timeout 100 bash -euo pipefail steps.sh) >"$work/output.txt" 2>&1
status=$?
cat "$work/output.txt"
[[ $status == 0 ]] || { echo "guide_test: the guide's steps ended with status $status"; exit 1; }
grep -qx "Thank you for installing My Product." "$work/output.txt" || { echo "guide_test: the product was not installed"; exit 1; }
for shot in user-information.png done.png disk-full.png fin.png; do
  [[ -s "$work/my-product/shots/$shot" ]] || { echo "guide_test: no screenshot $shot"; exit 1; }
done
