#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"

q5_install_missing "${Q5_PACKAGES[@]}"
q5_build -DQ5_BUILD_TESTS=OFF -DQ5_BUILD_BENCH=OFF

echo
echo "Built into $Q5_BUILD/bin."
echo "The configuration program is not part of this build yet; once it is, this starts"
echo "the device-host stand-in and then $Q5_BUILD/bin/q5-gaming-config."
echo "What is there now: $Q5_BUILD/bin/q5ctl --help"
