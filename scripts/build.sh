#!/usr/bin/env bash
# Installs what is missing and builds Tarvo into build/ (or $TARVO_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/number-setting.sh
# Parallel compile jobs: TARVO_JOBS=N (1 to 4096), by default one per processor.
number_setting TARVO_JOBS 1 4096 "$(nproc)"

if [ "${TARVO_SKIP_DEPS:-0}" != 1 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        bash scripts/install-deps.sh
    else
        sudo bash scripts/install-deps.sh
    fi
fi

BUILD_DIR=${TARVO_BUILD_DIR:-build}
GEN=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$BUILD_DIR/Makefile" ] && GEN=(-G Ninja)
# ccache makes rebuilds in fresh build folders, worktrees and clones cheap.
source scripts/compiler-cache.sh
source scripts/unity-setting.sh
cmake -S . -B "$BUILD_DIR" "${GEN[@]}" "${LAUNCH[@]}" "${UNITY[@]}" -DCMAKE_BUILD_TYPE="${TARVO_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$BUILD_DIR" --parallel "$TARVO_JOBS"
