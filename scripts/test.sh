#!/usr/bin/env bash
# The one test command: installs what is missing, builds (the benchmarks
# too, compiled but not run, so a bench that no longer builds is seen), and
# runs every test under a virtual X server (OpenGL tests need a display):
# each test alone, and each test executable whole, its tests shuffled
# ("NAME (whole)", see tarvo_test in cmake/TarvoHelpers.cmake).
#
#   test.sh [build]
#
# "build" stops once everything is built (CI builds while the sanitizer run
# goes on). Any other argument stops the script before it runs anything
# (exit 2).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/number-setting.sh
source scripts/script-step.sh
script_step "${1-}" build

# The whole runs' order follows the commit under test, so running the
# command again replays it; TARVO_TEST_SEED=N (1 to 99999) chooses another.
commit=$(git rev-parse --short=7 HEAD 2>/dev/null || echo 0)
number_setting TARVO_TEST_SEED 1 99999 "$((16#$commit % 99999 + 1))"

# Line tables only (-g1): a failing test's backtrace still names files and
# lines, and the build spends a fifth less time writing debug information
# nobody reads here.
bash scripts/build.sh -DTARVO_BUILD_BENCH=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
if [ "$STEP" = build ]; then
    exit 0
fi
BUILD_DIR=${TARVO_BUILD_DIR:-build}

export GTEST_RANDOM_SEED=$TARVO_TEST_SEED
echo "test.sh: each test executable also runs whole, shuffled with seed $TARVO_TEST_SEED"

cd "$BUILD_DIR"
# -noreset: by default the X server resets whenever its last client leaves
# and drops the connections being set up at that moment, which made a test
# process starting just then find no display (no OpenGL context).
status=0
# Most tests spend their time waiting on a slow line, a service or a
# child process, so more of them run at once than there are processors
# (TARVO_TEST_JOBS=N, 1 to 4096, chooses another number).
number_setting TARVO_TEST_JOBS 1 4096 "$(( $(nproc) * 2 + 2 ))"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --output-on-failure --parallel "$TARVO_TEST_JOBS" --timeout 300 || status=$?
if [ "$status" -ne 0 ]; then
    echo "test.sh: a failed 'NAME (whole)' ran the executable NAME with all its tests in one"
    echo "process; replay its order with: cd $BUILD_DIR/tests && xvfb-run -a ./NAME --gtest_shuffle --gtest_random_seed=$TARVO_TEST_SEED"
fi
exit "$status"
