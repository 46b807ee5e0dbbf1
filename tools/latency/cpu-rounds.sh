#!/bin/sh
# CPU per pointer motion, live against headless, in alternating rounds.
#
# Each round runs plumbline-latency (the running program under Xvfb, 400
# motions 8 ms apart) and then the headless benchmark's
# PointerMotionToCornerRuler_Plumbline/8 (500 motions 8 ms apart, three
# repetitions, their median), and prints both CPU figures per motion and
# their ratio. Alternating the two sides spreads the machine's load over
# both; the load average is printed with each round, since a loaded machine
# makes the live side's cache-cold wake-ups dearer than the benchmark's.
#
#   tools/latency/cpu-rounds.sh BUILD_DIR [ROUNDS]
set -eu
build=$(cd "$1" && pwd)
rounds=${2:-3}
out=$(mktemp -d /tmp/cpu-rounds-XXXXXX)
round=1
while [ "$round" -le "$rounds" ]; do
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    "$build/bin/plumbline-latency" --events 400 --interval 8 >"$out/live-$round.txt" 2>&1 ||
        { cat "$out/live-$round.txt"; exit 1; }
    live=$(sed -n 's/^CPU per motion *\([0-9.]*\) ms/\1/p' "$out/live-$round.txt")
    "$build/bin/bench_PlumblineBench" --benchmark_filter='PointerMotionToCornerRuler_Plumbline/8/' \
        --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
        --benchmark_format=csv >"$out/headless-$round.csv" 2>/dev/null
    # The median's CPU time, in microseconds.
    headless=$(awk -F, '/_median"/ { print $4 }' "$out/headless-$round.csv")
    awk -v r="$round" -v l="$live" -v h="$headless" -v load="$load" 'BEGIN {
        printf "round %d  live %.1f us  headless %.1f us  ratio %.3f  (load %s)\n", r, l * 1000, h, l * 1000 / h, load }'
    round=$((round + 1))
done
echo "(outputs in $out)"
