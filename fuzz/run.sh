#!/usr/bin/env bash
# Runs built fuzz targets for a while: fuzz/run.sh <build folder> <seconds> [target...] (default: all).
# Each target keeps a corpus of its own in <build folder>/corpus/<target> and starts from the fixtures
# (read in place), fuzz/seeds/<name> and the inputs that once failed, fuzz/crashes/<target>. New crashing
# inputs go to <build folder>/crashes/<target>/. A crash fails the run. LIBFUZZER_FLAGS adds options.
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

failed=()
for target in "${targets[@]}"; do
    # The first folder is the one libFuzzer adds to; the others are only read.
    dirs=("$build/corpus/$target")
    if [ -d "fuzz/seeds/${target#fuzz_}" ]; then dirs+=("$PWD/fuzz/seeds/${target#fuzz_}"); else dirs+=("$fixtures"); fi
    [ -d "$build/seeds/$target" ] && dirs+=("$build/seeds/$target")
    [ -d "fuzz/crashes/$target" ] && dirs+=("$PWD/fuzz/crashes/$target")
    crashes=$build/crashes/$target
    log=$build/$target.log
    mkdir -p "${dirs[0]}" "$crashes"
    echo "== $target, ${seconds} s"
    # LIBFUZZER_FLAGS is split into words on purpose.
    if (cd "$build/work" && "$build/fuzz/$target" "${dirs[@]}" -max_total_time="$seconds" -timeout=20 \
            -rss_limit_mb=4096 -artifact_prefix="$crashes/" -print_final_stats=1 ${LIBFUZZER_FLAGS:-} 2>"$log"); then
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
