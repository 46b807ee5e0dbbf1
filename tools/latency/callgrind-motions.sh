#!/bin/sh
# Instructions per pointer motion, live and headless, counted by callgrind.
#
# Each side runs twice, a short run and a long one; the difference of the
# totals over the difference of the motions leaves out start-up and exit.
# Both sides move through the same 400 columns in the same order, and the
# extra motions of both long runs come back to columns already visited: the
# position labels' layouts are then cached on both sides alike (a live run
# of fewer motions would shape a new label on every motion and the
# benchmark's second repetition none).
# Prints both figures, their ratio, and the functions (inclusive) whose
# instructions per motion differ most between the two sides.
#
#   tools/latency/callgrind-motions.sh BUILD_DIR [FEW MANY]
set -eu
build=$(cd "$1" && pwd)
few=${2:-500}
many=${3:-1000}
out=$(mktemp -d /tmp/callgrind-motions-XXXXXX)
here=$(cd "$(dirname "$0")" && pwd)

# The live program, driven by plumbline-latency under Xvfb.
for n in "$few" "$many"; do
    cat >"$out/program-$n" <<WRAP
#!/bin/sh
exec valgrind --tool=callgrind --callgrind-out-file=$out/live-$n.out $build/bin/plumbline
WRAP
    chmod +x "$out/program-$n"
    "$build/bin/plumbline-latency" --program "$out/program-$n" --events "$n" --warmup 10 --interval 30 \
        >"$out/live-$n.txt" 2>&1 || { cat "$out/live-$n.txt"; exit 1; }
done

# The headless benchmark with its fixed 500 motions, run once and twice.
for r in 1 2; do
    valgrind --tool=callgrind --callgrind-out-file="$out/headless-$r.out" \
        "$build/bin/bench_PlumblineBench" --benchmark_filter='PointerMotionToCornerRuler_Plumbline/8/' \
        --benchmark_repetitions=$r >"$out/headless-$r.txt" 2>&1
done

python3 "$here/callgrind-motions.py" "$out" "$few" "$many"
echo "(callgrind files in $out)"
