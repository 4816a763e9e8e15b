#!/usr/bin/env bash
# Runs built fuzz targets for a while: fuzz/run.sh <build folder> <seconds> [target...] (default: all).
# Each target keeps a corpus of its own in <build folder>/corpus/<target> and starts from the fixtures
# (read in place), fuzz/seeds/<name> and the inputs that once failed, fuzz/crashes/<target>. New crashing
# inputs go to <build folder>/crashes/<target>/. A crash fails the run. LIBFUZZER_FLAGS adds options.
# A fuzzer uses one core: FUZZ_JOBS targets (one per core by default) run side by side, each for the whole time.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_stats_text fuzz_antminer_stats fuzz_version_pools fuzz_segment
                                     fuzz_scan_ingestion)
fixtures=$PWD/tests/fixtures/miner

# The scan block target reads the replies of one address cut at NUL bytes: one seed per family.
mkdir -p "$build/seeds/fuzz_scan_ingestion"
{ cat "$fixtures/tessel_estats.txt"; printf '\0'; cat "$fixtures/tessel_version.json"; printf '\0'
  cat "$fixtures/tessel_pools.json"; printf '\0'; cat "$fixtures/tessel_ip_reply.txt"; } \
    > "$build/seeds/fuzz_scan_ingestion/tessel"
{ cat "$fixtures/antminer_stats.json"; printf '\0'; cat "$fixtures/antminer_pools.json"; } \
    > "$build/seeds/fuzz_scan_ingestion/antminer"

# The core logs to ./log_file1.txt: in the fuzzers' working folder that goes nowhere.
mkdir -p "$build/work"
ln -sf /dev/null "$build/work/log_file1.txt"

parallel=${FUZZ_JOBS:-$(nproc)}

# Runs one target; its exit status goes to <build folder>/<target>.status.
run_target() {
    local target=$1 dirs crashes log
    # The first folder is the one libFuzzer adds to; the others are only read.
    dirs=("$build/corpus/$target")
    if [ -d "fuzz/seeds/${target#fuzz_}" ]; then dirs+=("$PWD/fuzz/seeds/${target#fuzz_}"); else dirs+=("$fixtures"); fi
    [ -d "$build/seeds/$target" ] && dirs+=("$build/seeds/$target")
    [ -d "fuzz/crashes/$target" ] && dirs+=("$PWD/fuzz/crashes/$target")
    crashes=$build/crashes/$target
    log=$build/$target.log
    mkdir -p "${dirs[0]}" "$crashes"
    # LIBFUZZER_FLAGS is split into words on purpose.
    (cd "$build/work" && "$build/fuzz/$target" "${dirs[@]}" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=4096 -artifact_prefix="$crashes/" -print_final_stats=1 ${LIBFUZZER_FLAGS:-} 2>"$log")
    echo $? >"$build/$target.status"
}

for target in "${targets[@]}"; do
    rm -f "$build/$target.status"
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
    run_target "$target" &
done
wait

# The reports in the order of the targets.
failed=()
for target in "${targets[@]}"; do
    log=$build/$target.log
    echo "== $target, ${seconds} s"
    if [ "$(cat "$build/$target.status" 2>/dev/null)" = 0 ]; then
        grep -E '^#[0-9]+.*DONE' "$log" | tail -1
    else
        failed+=("$target")
        grep -E 'property failed|ERROR: [A-Za-z]+Sanitizer|runtime error|^SUMMARY|Test unit written' "$log" | head -8
        echo "   whole report: $log"
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzz targets that crashed: ${failed[*]}"
    exit 1
fi
