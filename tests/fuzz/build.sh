#!/bin/sh
# Builds the libFuzzer targets of the file readers with clang (not part of the normal build or the
# test run). Usage: tests/fuzz/build.sh [output folder]   (default: build-fuzz in the repository)
# See tests/fuzz/README.md for running them, with lowered or with the real limits. E.g.:
#   mkdir -p build-fuzz/corpus/png && cp tests/fuzz/seeds/png/* build-fuzz/corpus/png/
#   build-fuzz/fuzz_png -max_total_time=180 -rss_limit_mb=2048 build-fuzz/corpus/png
# (psd_fuzz has no seed folder here; the PSD files in tests/formats/data serve as its seeds.)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-fuzz}
cxx=${CXX:-clang++}
jobs=${JOBS:-4}
command -v "$cxx" >/dev/null 2>&1 || { echo "clang++ not installed; fuzz targets skipped"; exit 0; }
mkdir -p "$out/obj"
flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -I$root"
# The readers and what they stand on: core, the formats folder, compiled
# afresh every time (headers change too).
rm -f "$out"/obj/*.o
ls "$root"/core/*.cpp "$root"/formats/*.cpp |
    xargs -P "$jobs" -I{} sh -c 'o="$1/obj/$(echo "$2" | sed "s|$3/||; s|/|_|g").o"; '"$cxx $flags"' -c "$2" -o "$o"' _ "$out" {} "$root"
# Every target: fuzz_<reader>.cpp, and the PSD one, psd_fuzz.cpp.
for target in "$root"/tests/fuzz/fuzz_*.cpp "$root"/tests/fuzz/psd_fuzz.cpp; do
    name=$(basename "$target" .cpp)
    $cxx $flags -fsanitize=fuzzer "$target" "$out"/obj/*.o -lz -ldeflate -lzstd -ljpeg -lgif -lpthread -o "$out/$name"
    echo "built $out/$name"
done
