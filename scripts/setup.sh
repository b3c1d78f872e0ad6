#!/usr/bin/env bash
# One entry point for a fresh Debian machine:
#   scripts/setup.sh run   installs what is missing, builds (release with debug info) and starts Linetta
#   scripts/setup.sh test  installs what is missing, builds, runs the tests, then runs them again in an
#                          AddressSanitizer + UndefinedBehaviorSanitizer build
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-run}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"

install_missing() { # install_missing LIST...: the packages of the lists (scripts/NAME) not yet there
  local missing=() list
  for list in "$@"; do
    while read -r pkg; do
      [[ -z "$pkg" || "$pkg" == \#* ]] && continue
      if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
      fi
    done < "$here/scripts/$list"
  done
  if ((${#missing[@]})); then
    local sudo=""
    [[ "$(id -u)" -ne 0 ]] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

configure() { # configure DIR TYPE [extra cmake args...]
  local dir="$1" type="$2"
  shift 2
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
}

build() { # build DIR TYPE [extra cmake args...]: everything, tests and benchmarks included
  configure "$@"
  cmake --build "$1" -j "$jobs"
}

run_tests() { # run_tests DIR
  ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 600
}

case "$mode" in
  run)
    # Only the program and what it needs, so that the window comes up sooner.
    install_missing packages.txt
    configure "$here/build/release" RelWithDebInfo -DLINETTA_TESTS=OFF -DLINETTA_BENCH=OFF
    cmake --build "$here/build/release" -j "$jobs" --target linetta
    exec "$here/build/release/app/linetta" "$@"
    ;;
  test)
    install_missing packages.txt packages-test.txt
    build "$here/build/release" RelWithDebInfo -DLINETTA_TESTS=ON -DLINETTA_BENCH=ON
    run_tests "$here/build/release"
    build "$here/build/asan" Debug -DLINETTA_SANITIZE=ON -DLINETTA_TESTS=ON -DLINETTA_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    run_tests "$here/build/asan"
    # The fuzz targets of the file readers: built with clang and run briefly on their seeds.
    sh "$here/tests/fuzz/run_ci.sh" "$here/build/fuzz" 5
    ;;
  *)
    echo "usage: scripts/setup.sh run|test" >&2
    exit 2
    ;;
esac
