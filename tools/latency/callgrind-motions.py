#!/usr/bin/env python3
"""Instructions per motion from callgrind-motions.sh's four profiles.

Usage: callgrind-motions.py FOLDER FEW MANY
Each function's inclusive count is taken from callgrind_annotate for the
short and the long run of each side; the difference over the difference of
the motions is that function's share of one motion.
"""
import re
import subprocess
import sys

LINE = re.compile(r"^\s*([\d,]+)\s+\([^)]*\)\s+(?:\S*?:)?(.*?)(?: \[[^\]]*\])?$")


def inclusive(path):
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", "--auto=no", path],
                          capture_output=True, text=True, check=True).stdout
    counts = {}
    for line in text.splitlines():
        m = None if "=>" in line else LINE.match(line)
        if m:
            name = m.group(2)
            counts[name] = max(counts.get(name, 0), int(m.group(1).replace(",", "")))
    return counts


def per_motion(short, long, motions):
    a, b = inclusive(short), inclusive(long)
    return {k: (b[k] - a.get(k, 0)) / motions for k in b}


def main():
    folder, few, many = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    live = per_motion(f"{folder}/live-{few}.out", f"{folder}/live-{many}.out", many - few)
    headless = per_motion(f"{folder}/headless-1.out", f"{folder}/headless-2.out", 500)
    total_live, total_headless = live["PROGRAM TOTALS"], headless["PROGRAM TOTALS"]
    print(f"live      {total_live:12,.0f} instructions per motion")
    print(f"headless  {total_headless:12,.0f} instructions per motion")
    print(f"ratio     {total_live / total_headless:12.3f}")
    print("\nlive - headless, inclusive, per motion (largest first):")
    names = set(live) | set(headless)
    rows = sorted(names, key=lambda k: -abs(live.get(k, 0) - headless.get(k, 0)))
    for k in rows[:int(sys.argv[4]) if len(sys.argv) > 4 else 60]:
        print(f"{live.get(k, 0):10,.0f} {headless.get(k, 0):10,.0f} {live.get(k, 0) - headless.get(k, 0):+10,.0f}  {k[:150]}")


main()
