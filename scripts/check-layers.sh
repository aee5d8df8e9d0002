#!/usr/bin/env bash
# Fails when a source file includes a header from a folder it may not use.
#
# The folders build on each other in one direction:
#   common < app/model, app/online, app/print < app/view < app/editing
#          < app/shell < app/program
# app/model, app/online and app/print are peers and do not use each other.
# Plug-ins use common/ and plugins/ only; tools/ uses common/, plugins/ (a
# generator of plug-in data) and tools/;
# updater/ uses nothing but itself and common/http (the HTTP exchange both
# programs read their replies with); app/program uses the updater's recovery
# of an interrupted install. Tests may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -co --exclude-standard -- common app plugins tools updater \
    | grep -E '\.(h|hpp|cpp|c|cc)$' \
    | xargs -r grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' \
    | awk '
function key(path,    parts) {
    split(path, parts, "/")
    if (parts[1] == "common") return "common"
    if (parts[1] == "app" && parts[3] != "") return "app/" parts[2]
    if (parts[1] == "plugins" || parts[1] == "tools" || parts[1] == "updater") return parts[1]
    return ""
}
function rank(k) {
    if (k == "common") return 0
    if (k == "app/model" || k == "app/online" || k == "app/print") return 1
    if (k == "app/view") return 2
    if (k == "app/editing") return 3
    if (k == "app/shell") return 4
    if (k == "app/program") return 5
    return -1
}
function allowed(from, to) {
    if (from == to) return 1
    if (from == "plugins") return to == "common"
    if (from == "tools") return to == "common" || to == "plugins"
    if (from == "updater") return 0
    return rank(to) >= 0 && rank(to) < rank(from)
}
{
    colon = index($0, ":")
    file = substr($0, 1, colon - 1)
    inc = $0
    sub(/^[^"]*"/, "", inc)
    sub(/".*$/, "", inc)
    from = key(file)
    to = key(inc)
    if (from == "app/program" && inc == "updater/StartupRecovery.h")
        next
    if (from == "updater" && inc ~ /^common\/http\//)
        next
    if (from != "" && to != "" && !allowed(from, to)) {
        printf "layer violation: %s includes %s (%s may not use %s)\n", file, inc, from, to > "/dev/stderr"
        failures++
    }
}
END {
    if (failures > 0) {
        printf "check-layers: %d include(s) cross the layering\n", failures > "/dev/stderr"
        exit 1
    }
    print "check-layers: every include follows the layering"
}'
