#!/bin/bash
# Runs bench_install of two build folders in turn, a run of each per round, the order turning
# from round to round (old, new, then new, old, ...), with sync before each run, over the same
# payload in the same WYN_BENCH_DIR; then prints each row's time on either side and the
# ratio new / old within each round, min / median / max over the rounds.
#
#   bench/compare.sh OLD_BUILD NEW_BUILD [rounds [bench_install arguments...]]
#
# rounds: 3 by default. The arguments after it go to each run (default "1": one round inside
# each run, so every run is one sample). Each run's output, with the load before and after
# it, is kept in $WYN_COMPARE_OUT (default a new folder under /tmp), and the summary
# (bench/compare_summary.py) can be printed again from it alone:
#
#   bench/compare.sh --summary FOLDER
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --summary ]; then
    exec python3 "$here/compare_summary.py" "$2"
fi
if [ $# -lt 2 ]; then
    sed -n '2,16p' "$0" >&2
    exit 2
fi
old=$(cd "$1" && pwd)/bench/bench_install
new=$(cd "$2" && pwd)/bench/bench_install
rounds=${3:-3}
shift 2
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- 1
for program in "$old" "$new"; do
    [ -x "$program" ] || { echo "compare.sh: no $program" >&2; exit 2; }
done
out=${WYN_COMPARE_OUT:-$(mktemp -d /tmp/wyn-compare-XXXXXX)}
mkdir -p "$out"
echo "old: $old" | tee "$out/sides.txt"
echo "new: $new" | tee -a "$out/sides.txt"
echo "arguments: $*; $rounds rounds; WYN_BENCH_DIR=${WYN_BENCH_DIR:-/tmp}; output in $out" | tee -a "$out/sides.txt"
for ((r = 0; r < rounds; r++)); do
    if ((r % 2 == 0)); then order="old new"; else order="new old"; fi
    for side in $order; do
        program=$old
        [ "$side" = new ] && program=$new
        file="$out/round$r-$side.txt"
        sync
        { echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"; } > "$file"
        if ! "$program" "$@" >> "$file" 2>&1; then
            echo "compare.sh: round $r, $side failed; see $file" >&2
            exit 1
        fi
        echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >> "$file"
        echo "round $r $side done ($(tail -1 "$file"))"
    done
done
python3 "$here/compare_summary.py" "$out"
