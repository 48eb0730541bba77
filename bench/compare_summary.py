#!/usr/bin/env python3
# The summary of a bench/compare.sh folder: for every time bench_install printed (its median,
# with one round per run the run's one figure), each side's min / median / max over the
# rounds, and new / old within each round, min / median / max; a row whose median ratio is
# above 1.1 is marked.
import pathlib
import re
import statistics
import sys

TIME = re.compile(r"^\s*(.*?)\s+([0-9.]+) / +([0-9.]+) / +([0-9.]+) ms")
LIMIT = 1.1


def figures(path):
    rows, section = {}, ""
    for line in path.read_text(errors="replace").splitlines():
        if line.endswith(":") and not TIME.match(line):
            # "the volume's room the host's:" and "the volume given a capacity:" name the rows
            # under them; any other heading ends them.
            section = line[:-1] if "/" not in line and not line.startswith("reinstall stopped") else ""
            continue
        m = TIME.match(line)
        if m:
            label = m.group(1).rstrip(":").strip()
            if section:
                room = "with a capacity" if "capacity" in section else "host's room"
                label = f"stopped reinstall ({room}): {label}"
            rows[label] = float(m.group(3))
    return rows


def spread(values):
    return min(values), statistics.median(values), max(values)


def main(folder):
    folder = pathlib.Path(folder)
    runs = {}
    for path in sorted(folder.glob("round*-*.txt")):
        r, side = path.stem[len("round"):].split("-")
        runs.setdefault(int(r), {})[side] = figures(path)
    rounds = [runs[r] for r in sorted(runs) if "old" in runs[r] and "new" in runs[r]]
    if not rounds:
        sys.exit("compare_summary: no whole round in " + str(folder))
    loads = []
    for path in folder.glob("round*-*.txt"):
        loads += [float(x.split()[2]) for x in path.read_text().splitlines() if x.startswith("load ")]
    order = list(rounds[0]["new"].keys())
    print(f"{len(rounds)} rounds, load (1-minute) {min(loads):.1f} to {max(loads):.1f}; ms, min / median / max")
    print(f"{'row':58} {'old':>24} {'new':>24}   new / old")
    for label in order:
        pairs = [(x["old"][label], x["new"][label]) for x in rounds if label in x["old"] and label in x["new"]]
        if not pairs:
            continue
        o, n = spread([p[0] for p in pairs]), spread([p[1] for p in pairs])
        q = spread([p[1] / p[0] for p in pairs if p[0] > 0])
        mark = "  ABOVE 1.1x" if q[1] > LIMIT else ""
        print(f"{label:58} {o[0]:7.0f} /{o[1]:7.0f} /{o[2]:7.0f} {n[0]:7.0f} /{n[1]:7.0f} /{n[2]:7.0f}"
              f"   {q[0]:.2f} / {q[1]:.2f} / {q[2]:.2f}x{mark}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
