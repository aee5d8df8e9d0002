#!/usr/bin/env bash
# The one test command: installs what is missing, builds (the benchmarks
# too, compiled but not run, so a bench that no longer builds is seen), and
# runs every test under a virtual X server (OpenGL tests need a display).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh -DTARVO_BUILD_BENCH=ON
BUILD_DIR=${TARVO_BUILD_DIR:-build}

cd "$BUILD_DIR"
# -noreset: by default the X server resets whenever its last client leaves
# and drops the connections being set up at that moment, which made a test
# process starting just then find no display (no OpenGL context).
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 300
