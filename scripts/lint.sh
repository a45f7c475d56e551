#!/usr/bin/env bash
# Checks all sources with clang-format, and the program's own with clang-tidy.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/packages.sh

install_build_tools
install_missing "${test_packages[@]}" clang-format clang-tidy

find src tests bench \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 clang-format --dry-run --Werror
cmake --preset debug >/dev/null
find src -name '*.cpp' -print0 | xargs -0 -n 1 -P "$(nproc)" clang-tidy -p build/debug --quiet
