#!/usr/bin/env bash
# Installs what is missing, builds the generator and runs it in the current directory.
# Usage: scripts/run.sh CONFIG.yaml [OPTION...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/packages.sh"

install_build_tools
[[ -f $root/build/release/build.ninja ]] || cmake -S "$root" --preset release -DVIGIL_BUILD_TESTS=OFF >&2
cmake --build "$root/build/release" --target vigil-gen --parallel "$(nproc)" >&2
exec "$root/build/release/vigil-gen" "$@"
