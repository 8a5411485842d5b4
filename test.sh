#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
#   --sanitize  builds the program and its offscreen tests with AddressSanitizer
#               and UndefinedBehaviorSanitizer in build/sanitize and runs those
#               tests there instead (a build of its own: about twice as long).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"

sanitize=0
for arg in "$@"; do
    case $arg in
    --sanitize) sanitize=1 ;;
    *)
        echo "usage: $0 [--sanitize]" >&2
        exit 2
        ;;
    esac
done

q5_install_missing "${Q5_PACKAGES[@]}"

if [ $sanitize -eq 1 ]; then
    # The offscreen tests only: the X server, package and kernel tests run
    # programs the sanitizers know nothing of. Leak checking stays off: Qt,
    # fontconfig and GLib keep what they allocate until the process ends, and
    # suppressing them would hide our own leaks behind their frames.
    export ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    Q5_BUILD=$Q5_BUILD/sanitize q5_build -DQ5_WERROR=ON -DQ5_SANITIZE=ON -DQ5_BUILD_BENCH=OFF
    cd "$Q5_BUILD/sanitize" && exec ctest --output-on-failure -j2 -L offscreen
fi

q5_build -DQ5_WERROR=ON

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
