#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh"
# The benchmark programs are built with everything else (the default configuration), so a
# change that breaks them fails here; they are not tests and are run by hand on an idle
# machine.
# CI only runs the tests: it builds without debug information (smaller and faster to link).
extra=()
if [ "${CI:-}" = "true" ]; then
    extra+=(-DGARVANTO_DEBUG_INFO=OFF)
fi
bash "$root/scripts/build.sh" -DGARVANTO_BUILD_BENCH="${GARVANTO_BUILD_BENCH:-ON}" "${extra[@]}"
build="${BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)"
