#!/usr/bin/env bash
# Installs what is missing, then builds and runs all tests.
# Usage: scripts/test.sh [PRESET...]    (default: release sanitize)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/packages.sh

install_build_tools
install_missing "${test_packages[@]}"

scripts/check-layers.sh

(($#)) || set -- release sanitize
for preset in "$@"; do
    cmake --preset "$preset" -DVIGIL_BUILD_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    cmake --build --preset "$preset" --parallel "$(nproc)"
    ctest --preset "$preset" --parallel "$(nproc)"
done
