#!/usr/bin/env bash
# Times the program from process start to its main window, under Xvfb, on a fresh data
# folder (first start: the working database is copied from the template) and then on the
# existing one. Needs xdotool (apt-get install xdotool) and a built program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
runs="${1:-3}"
command -v xdotool >/dev/null || { echo "xdotool is needed: apt-get install xdotool" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat > "$work/once.sh" <<'INNER'
#!/usr/bin/env bash
mkdir -p "$PUBLIC" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
start=$(date +%s%N)
"$PROGRAM" &
pid=$!
for _ in $(seq 4000); do
    xdotool search --onlyvisible --name "Garvanto Zelto" >/dev/null 2>&1 && break
    sleep 0.005
done
end=$(date +%s%N)
echo "$(( (end - start) / 1000000 ))"
# Close it as a user would, with the exit button of the left column (no window manager
# runs here, so the window sits at the top left corner).
xdotool mousemove 68 446 click 1
for _ in $(seq 1000); do kill -0 "$pid" 2>/dev/null || break; sleep 0.01; done
kill -KILL "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INNER
chmod +x "$work/once.sh"

export PROGRAM="$build/bin/garvanto" PUBLIC="$work/data" XDG_RUNTIME_DIR="$work/runtime"
once() { xvfb-run -a -s "-screen 0 1280x900x24" "$work/once.sh" 2>/dev/null; }
for _ in $(seq "$runs"); do
    rm -rf "$work/data"
    echo "first start (template copied): $(once) ms"
done
for _ in $(seq "$runs"); do
    echo "existing database:             $(once) ms"
done
