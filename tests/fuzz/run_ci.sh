#!/bin/sh
# Builds the fuzz targets and runs each for a few seconds on its seeds, so that they keep building
# and the readers keep surviving their own seed corpora. Any crash, sanitizer report, timeout or
# out-of-memory report fails. Usage: tests/fuzz/run_ci.sh [output folder] [seconds per target]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-fuzz}
seconds=${2:-5}
command -v "${CXX:-clang++}" >/dev/null 2>&1 || { echo "clang++ not installed: fuzz targets not run" >&2; exit 1; }
sh "$root/tests/fuzz/build.sh" "$out" >"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
pids=""
for target in "$out"/fuzz_* "$out"/psd_fuzz; do
    name=$(basename "$target")
    corpus="$out/corpus/$name"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    case "$name" in
        psd_fuzz) cp "$root"/tests/formats/data/*.psd "$corpus"/ ;;
        *) cp "$root/tests/fuzz/seeds/${name#fuzz_}"/* "$corpus"/ ;;
    esac
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
        "$corpus" >"$out/$name.log" 2>&1 &
    pids="$pids $!:$name"
done
status=0
for entry in $pids; do
    if ! wait "${entry%%:*}"; then
        echo "fuzz target ${entry#*:} failed:" >&2
        tail -40 "$out/${entry#*:}.log" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "fuzz targets ran ${seconds} s each without a finding"
exit "$status"
