#!/usr/bin/env bash
# Builds only the program's target in a fresh build folder, as the README's run command
# does on a fresh clone, and checks that what the program needs to start is beside it. A
# warning in the project's own code fails this build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fresh="$(mktemp -d "${TMPDIR:-/tmp}/garvanto-fresh-build.XXXXXX")"
trap 'rm -rf "$fresh"' EXIT
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$root" -B "$fresh" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
      -DGARVANTO_BUILD_TESTS=OFF -DGARVANTO_BUILD_BENCH=OFF -DGARVANTO_WARNINGS_AS_ERRORS=ON \
      >/dev/null
cmake --build "$fresh" -j"$(nproc)" --target garvanto
missing=0
for f in bin/garvanto bin/db/Veverad.fdb bin/db/Vozevedazi.fdb bin/kody.fdb; do
    if [ ! -s "$fresh/$f" ]; then
        echo "The program's build did not make $f" >&2
        missing=1
    fi
done
if [ "$missing" -ne 0 ]; then
    exit 1
fi
echo "The program's build holds the program and its databases."
