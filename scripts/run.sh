#!/usr/bin/env bash
# Builds and starts Tarvo. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
BUILD_DIR=${TARVO_BUILD_DIR:-build}
exec "$BUILD_DIR/bin/Tarvo" "$@"
