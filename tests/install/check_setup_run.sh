#!/usr/bin/env bash
# `scripts/setup.sh run` builds only the program and starts it; `test` builds everything. Runs a copy
# of the script in a scratch tree with stand-ins for cmake, ctest, dpkg-query and the program, which
# record how they were called.
#   check_setup_run.sh SOURCE_DIR
set -euo pipefail
src="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/linetta-setup-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/tree/scripts" "$work/tree/build/release/app" "$work/bin"
cp "$src/scripts/setup.sh" "$src/scripts/packages.txt" "$src/scripts/packages-test.txt" "$work/tree/scripts/"
log="$work/calls.log"
for tool in cmake ctest apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >> "%s"\n' "$tool" "$log" > "$work/bin/$tool"
done
# Nothing is installed yet: every package of the lists asked for is installed.
printf '#!/bin/sh\necho "not-installed"\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\necho "linetta $*" >> "%s"\n' "$log" > "$work/tree/build/release/app/linetta"
mkdir -p "$work/tree/tests/fuzz"
printf '#!/bin/sh\necho "fuzz $*" >> "%s"\n' "$log" > "$work/tree/tests/fuzz/run_ci.sh"
chmod +x "$work/bin/"* "$work/tree/build/release/app/linetta"

PATH="$work/bin:$PATH" bash "$work/tree/scripts/setup.sh" run some.lnt
grep -q -- "--build $work/tree/build/release -j [0-9]* --target linetta$" "$log" || fail "run builds more than the program: $(cat "$log")"
grep -q "^linetta some.lnt$" "$log" || fail "run does not start the program with its arguments"
grep -q "^ctest" "$log" && fail "run runs tests"
grep -q -- "-DLINETTA_TESTS=OFF" "$log" || fail "run configures the tests"
installed() { grep -E "apt-get .*install" "$log" | tr ' ' '\n'; }
packages() { grep -v -e '^#' -e '^$' "$src/scripts/$1"; }
for p in $(packages packages.txt); do installed | grep -qx "$p" || fail "run does not install $p"; done
for p in $(packages packages-test.txt); do installed | grep -qx "$p" && fail "run installs the test package $p"; done

: > "$log"
PATH="$work/bin:$PATH" bash "$work/tree/scripts/setup.sh" test
grep -q -- "--build $work/tree/build/release -j [0-9]*$" "$log" || fail "test does not build everything: $(cat "$log")"
[[ "$(grep -c '^ctest' "$log")" == 2 ]] || fail "test does not run both test passes"
grep -q "^fuzz $work/tree/build/fuzz" "$log" || fail "test does not run the fuzz targets"
for p in $(packages packages.txt) $(packages packages-test.txt); do
  installed | grep -qx "$p" || fail "test does not install $p"
done
echo "setup checks passed"
