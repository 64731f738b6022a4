#!/bin/sh
# GtkSmoke.sh <Config program> <screenshot.png>
# Runs the real dialog on a virtual display: Korean is chosen in the language list,
# the relabelled dialog is saved as a PNG, and OK writes the store, which must then
# hold the Korean language. Skipped (code 77) without a virtual display server.
set -u
config=$1
shot=$2
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run not installed: skipped"; exit 77; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ovt_config_smoke-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/run"
rm -f "$shot"
# GTK keeps global allocations until exit: leak detection would only report those.
XDG_RUNTIME_DIR="$scratch/run" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
  timeout 120 xvfb-run -a -s "-screen 0 1366x768x24" "$config" --store "$scratch/store.txt" --smoke "$shot" || exit 1
[ -s "$shot" ] || { echo "no screenshot"; exit 1; }
grep -q "Language 4" "$scratch/store.txt" || { echo "the store does not hold Korean:"; cat "$scratch/store.txt"; exit 1; }
# The default resolution came from the virtual screen: 1360 x 765 is the largest that fits.
grep -q "Resolution 4" "$scratch/store.txt" || { echo "unexpected resolution:"; cat "$scratch/store.txt"; exit 1; }
# Showing values and relabelling are no clicks: the preset and its values stay Medium's.
for value in "Setting 1" "Fog 1" "Shadow 2" "Texture 0"; do
  grep -q ":$value\$" "$scratch/store.txt" || { echo "changed without a click ($value):"; cat "$scratch/store.txt"; exit 1; }
done
echo "screenshot: $shot"
