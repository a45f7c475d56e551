#!/usr/bin/env bash
# Fails if a layer includes one that builds on it. The order of the layers is that of the top CMakeLists.txt.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mapfile -t layers < <(sed -n 's|^add_subdirectory(src/\(.*\))$|\1|p' CMakeLists.txt)
status=0
for index in "${!layers[@]}"; do
    for later in "${layers[@]:index+1}"; do
        if grep -rn "^#include \"$later/" "src/${layers[index]}"; then
            echo "error: ${layers[index]} must not include $later" >&2
            status=1
        fi
    done
done
exit $status
