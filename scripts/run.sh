#!/usr/bin/env bash
# Builds Tarvo (Release) and starts it with its local web service.
#
# The service (tarvo-webservice) listens on a free loopback port, keeps its
# data in ${XDG_DATA_HOME:-~/.local/share}/tarvo-webservice and has a demo
# account (user "demo", password "tarvo-demo"; TARVO_DEMO_USER and
# TARVO_DEMO_PASSWORD choose others). It stops when the program exits.
# With TARVO_ACCOUNT_URL or TARVO_WEB_URL already set, the program talks to
# that service instead and no local one is started.
#
# Without a display the program runs under a virtual X server (Xvfb).
# Arguments are passed to the program: a model file to open, for example.
set -euo pipefail

CALLER_DIR=$(pwd)
cd "$(dirname "$0")/.."
REPO=$(pwd)

BUILD_DIR=${TARVO_BUILD_DIR:-build-release}
TARVO_BUILD_TYPE=${TARVO_BUILD_TYPE:-Release} TARVO_BUILD_DIR="$BUILD_DIR" \
    bash scripts/build.sh -DTARVO_BUILD_TESTS=OFF
case "$BUILD_DIR" in
    /*) APP_DIR="$BUILD_DIR/bin" ;;
    *) APP_DIR="$REPO/$BUILD_DIR/bin" ;;
esac

SERVICE_PID=
SERVICE_LOG=
stop_service() {
    if [ -n "$SERVICE_PID" ] && kill -0 "$SERVICE_PID" 2>/dev/null; then
        kill -TERM "$SERVICE_PID" 2>/dev/null || true
        wait "$SERVICE_PID" 2>/dev/null || true
        echo "run.sh: the web service has stopped"
    fi
    [ -n "$SERVICE_LOG" ] && rm -f "$SERVICE_LOG"
}
trap stop_service EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -z "${TARVO_ACCOUNT_URL:-}" ] && [ -z "${TARVO_WEB_URL:-}" ]; then
    DATA_DIR=${XDG_DATA_HOME:-$HOME/.local/share}/tarvo-webservice
    DEMO_USER=${TARVO_DEMO_USER:-demo}
    DEMO_PASSWORD=${TARVO_DEMO_PASSWORD:-tarvo-demo}
    mkdir -p "$DATA_DIR"
    SERVICE_LOG=$(mktemp)
    # The password goes through the environment: a command line is open to
    # every local account.
    TARVO_DEMO_PASSWORD="$DEMO_PASSWORD" "$APP_DIR/tarvo-webservice" --data "$DATA_DIR" \
        --port 0 --demo-user "$DEMO_USER" >"$SERVICE_LOG" 2>&1 &
    SERVICE_PID=$!
    PORT=
    for _ in $(seq 1 100); do
        PORT=$(sed -n 's/^listening on \([0-9][0-9]*\)$/\1/p' "$SERVICE_LOG" | head -n 1)
        [ -n "$PORT" ] && break
        kill -0 "$SERVICE_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$PORT" ]; then
        echo "run.sh: the web service did not start:" >&2
        cat "$SERVICE_LOG" >&2
        exit 1
    fi
    export TARVO_ACCOUNT_URL="http://127.0.0.1:$PORT"
    export TARVO_WEB_URL="http://127.0.0.1:$PORT"
    export TARVO_FEEDBACK_URL="http://127.0.0.1:$PORT"
    echo "run.sh: web service on $TARVO_WEB_URL (data in $DATA_DIR)"
    echo "run.sh: log in as \"$DEMO_USER\" with the password \"$DEMO_PASSWORD\""
fi

cd "$CALLER_DIR"
status=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$APP_DIR/Tarvo" "$@" || status=$?
else
    echo "run.sh: no display found; starting Tarvo under Xvfb, a virtual X server" \
         "(1920x1080), where its windows are not visible on this screen"
    xvfb-run -a -s "-screen 0 1920x1080x24" "$APP_DIR/Tarvo" "$@" || status=$?
fi
exit "$status"
