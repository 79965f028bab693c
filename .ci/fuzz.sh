#!/usr/bin/env bash
# Runs every fuzz target of a build made with -DVORN_FUZZ=ON (one per fuzz/*.cpp) from
# its seed corpus, fuzz/corpus/<name without _fuzz>/, for a bounded time:
#
#   .ci/fuzz.sh BUILD_DIR [SECONDS]      (60 seconds per target by default)
#
# Targets run as many at a time as the machine has cores. A finding (a crash, a
# sanitizer report, a leak, an input slower than the per-input limit) fails the run;
# its input is printed in base64 with the command that replays it.
set -uo pipefail
build=$(realpath "${1:?usage: fuzz.sh BUILD_DIR [SECONDS]}")
seconds=${2:-60}
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

targets=()
for source in fuzz/*.cpp; do
    name=$(basename "$source" .cpp)
    [[ -x $build/fuzz/$name ]] || { echo "FAIL: $name is not built in $build" >&2; exit 1; }
    targets+=("$name")
done
((${#targets[@]})) || { echo "FAIL: no fuzz targets" >&2; exit 1; }

# Runs one target; new inputs go to a scratch corpus, the seeds are only read.
run_target() {
    local name=$1 seeds=fuzz/corpus/${1%_fuzz}
    mkdir -p "$work/$name/corpus"
    [[ -d $seeds ]] || { echo "note: $name has no seed corpus ($seeds)"; seeds=; }
    "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/$name/" \
        "$work/$name/corpus" ${seeds:+"$seeds"} >"$work/$name/log" 2>&1
    echo $? >"$work/$name/status"
}

for name in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n; done
    run_target "$name" &
done
wait

failed=0
for name in "${targets[@]}"; do
    if [[ $(cat "$work/$name/status") == 0 ]]; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" | grep -o '[0-9]*$')
        echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, no finding"
        continue
    fi
    failed=1
    echo "FAIL: fuzz $name found a fault; its log:"
    tail -n 60 "$work/$name/log"
    for finding in "$work/$name"/{crash,leak,timeout,oom,slow-unit}-*; do
        [[ -f $finding ]] || continue
        echo "---- input $(basename "$finding") in base64; replay with:"
        echo "     base64 -d > input && $build/fuzz/$name input"
        base64 "$finding"
        echo "----"
    done
done
exit $failed
