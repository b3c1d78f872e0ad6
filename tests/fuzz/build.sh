#!/bin/sh
# Builds the libFuzzer targets of the file readers with clang (not part of the normal build or the
# test run). Usage: tests/fuzz/build.sh [output folder]   (default: build-fuzz in the repository)
# Run one, e.g.: build-fuzz/fuzz_png -max_total_time=180 -rss_limit_mb=2048 build-fuzz/corpus/png
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-fuzz}
cxx=${CXX:-clang++}
command -v "$cxx" >/dev/null 2>&1 || { echo "clang++ not installed; fuzz targets skipped"; exit 0; }
mkdir -p "$out/obj"
flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -I$root"
# The readers and what they stand on: core, the formats folder and the atomic file helper.
objs=""
for src in "$root"/core/*.cpp "$root"/formats/*.cpp "$root"/settings/atomic_file.cpp; do
    obj="$out/obj/$(echo "$src" | sed "s|$root/||; s|/|_|g").o"
    if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
        $cxx $flags -c "$src" -o "$obj"
    fi
    objs="$objs $obj"
done
for target in "$root"/tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$target" .cpp)
    $cxx $flags -fsanitize=fuzzer "$target" $objs -lz -ljpeg -lgif -lpthread -o "$out/$name"
    echo "built $out/$name"
done
