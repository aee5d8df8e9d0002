#!/usr/bin/env bash
# Builds the headless libraries that read outside input, and their tests
# (common, the HTTP exchange, model, print, online, the cage core and design files, the
# skeleton core, the planar triangulator, the unfolder, the updater core and
# the web service core) once more with AddressSanitizer and UndefinedBehaviorSanitizer in
# a build folder of their own (build-asan, or $TARVO_ASAN_DIR), and runs
# them. Any out-of-bounds access, use after free or undefined operation
# stops the test binary and fails this script. Widget and OpenGL tests are
# left to the normal run: the GL driver is not instrumented.
#
#   sanitize.sh [build | run]
#
# Both steps by default; "build" only builds the executables, "run" only runs
# what an earlier "build" made (CI runs them while it builds the rest). Any
# other argument stops the script before it runs anything (exit 2).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/number-setting.sh
source scripts/script-step.sh
script_step "${1-}" build run
number_setting TARVO_JOBS 1 4096 "$(nproc)"

BUILD_DIR=${TARVO_ASAN_DIR:-build-asan}
TESTS=(common_tests http_tests model_tests print_tests online_tests
       cagebox_tests cagebox_designfile_tests skelmesh_core_tests triwrap_tests
       unfold_tests updater_tests webservice_tests)
FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

build_executables() {
    GEN=()
    command -v ninja >/dev/null 2>&1 && [ ! -f "$BUILD_DIR/Makefile" ] && GEN=(-G Ninja)
    # ccache makes rebuilds in fresh build folders, worktrees and clones cheap.
    source scripts/compiler-cache.sh
    source scripts/unity-setting.sh
    cmake -S . -B "$BUILD_DIR" "${GEN[@]}" "${LAUNCH[@]}" "${UNITY[@]}" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS -O1" \
        -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
    cmake --build "$BUILD_DIR" --parallel "$TARVO_JOBS" --target "${TESTS[@]}"
}

if [ "$STEP" != run ]; then
    build_executables
fi
if [ "$STEP" = build ]; then
    exit 0
fi

# Leaks are not failures here (Qt keeps some memory until exit); every
# other finding is.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
export TARVO_TEST_DATA="$PWD/tests/data"
cd "$BUILD_DIR/tests"
# The executables run side by side (TARVO_TEST_JOBS at once, by default
# twice the processors and two more: most of their time is spent waiting),
# each into a log of its own, printed whole in the list's order.
number_setting TARVO_TEST_JOBS 1 4096 "$(( $(nproc) * 2 + 2 ))"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
running=0
for t in "${TESTS[@]}"; do
    if [ "$running" -ge "$TARVO_TEST_JOBS" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    ( status=0; "./$t" --gtest_brief=1 >"$logs/$t.log" 2>&1 || status=$?; echo "$status" >"$logs/$t.status" ) &
    running=$((running + 1))
done
wait
status=0
for t in "${TESTS[@]}"; do
    echo "== $t (address and undefined behaviour sanitizers)"
    cat "$logs/$t.log"
    if [ "$(cat "$logs/$t.status" 2>/dev/null)" != 0 ]; then
        echo "** $t failed under the sanitizers"
        status=1
    fi
done
exit $status
