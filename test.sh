#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"

q5_install_missing "${Q5_PACKAGES[@]}"
q5_build

# The INI reader's fuzzer needs clang's libFuzzer, so it has a build of its own.
cmake -S "$Q5_ROOT" -B "$Q5_BUILD/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DQ5_FUZZ=ON >/dev/null
cmake --build "$Q5_BUILD/fuzz" -j2

status=0
(cd "$Q5_BUILD" && ctest --output-on-failure -j2) || status=1
(cd "$Q5_BUILD/fuzz" && ctest --output-on-failure) || status=1
# A step of its own, so that a failure names the files at fault.
cmake --build "$Q5_BUILD" --target format-check || status=1
exit $status
