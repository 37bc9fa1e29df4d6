#!/usr/bin/env bash
# Installs what is needed, builds the program (only the program and the helper programs it
# runs, not the tests and benchmarks), and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
# Each step says what it does as it starts: the first configure and build take minutes
# and must not look like a hang.
say() { echo "run.sh: $*" >&2; }
say "checking the Debian packages the program needs (installs the missing ones)..."
bash "$root/scripts/deps.sh"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# As in build.sh: paths inside the tree are hashed relative to it, so a build made by
# build.sh or in another clone is found in the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"
if [ -f "$build/build.ninja" ]; then
    say "checking the build configuration in $build..."
else
    say "configuring the build in $build (the first time takes about half a minute)..."
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
# The program brings its databases with it; the helper programs are built when the tree
# has them.
targets=(garvanto)
available="$(cmake --build "$build" --target help 2>/dev/null || true)"
for helper in ksef_client_cli qr_code_payments; do
    if grep -q "^${helper}:" <<<"$available"; then
        targets+=("$helper")
    fi
done
say "building ${targets[*]} (the first build compiles everything and takes a while;" \
    "later ones only what changed)..."
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
say "starting the program..."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null; then
        echo "No display (DISPLAY and WAYLAND_DISPLAY are empty) and no xvfb-run to make one." >&2
        exit 1
    fi
    echo "No display found: the program runs on a virtual display (Xvfb) that nobody can see." >&2
    echo "Stop it with Ctrl+C here, or from another terminal: pkill -x garvanto" >&2
    exec xvfb-run -a -s "-screen 0 1280x900x24" "$build/bin/garvanto" "$@"
fi
exec "$build/bin/garvanto" "$@"
