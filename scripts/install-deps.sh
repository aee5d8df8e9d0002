#!/usr/bin/env bash
# Installs every Debian 12 package needed to build, test and run Tarvo.
# Run as root. Safe to run again: it only adds what is missing.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps.sh must run as root" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
    build-essential cmake pkg-config ninja-build git
    qtbase5-dev libqt5opengl5-dev libqt5svg5-dev qttools5-dev qttools5-dev-tools
    libopenmesh-dev libglew-dev freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev
    libpng-dev zlib1g-dev libgif-dev libgtest-dev googletest libbenchmark-dev
    libtriangle-dev libcgal-dev
    libcpp-httplib-dev libsqlite3-dev libsodium-dev qtkeychain-qt5-dev libssl-dev
    xvfb xauth mesa-utils fonts-dejavu-core fonts-wqy-microhei p7zip-full cura-engine
    ccache mold qttranslations5-l10n
    # Triangle's command-line program and OpenVDB: reference timings in bench/ only.
    triangle-bin libopenvdb-dev
    # Font files the lettering plug-in ships as its stand-in fonts.
    fonts-lxgw-wenkai fonts-wqy-zenhei fonts-arphic-ukai fonts-comic-neue fonts-lobster
    fonts-leckerli-one
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

# The Triangle mesher lives in the non-free component of the same archive.
# Add it beside the machine's own bookworm source, with that source's mirror
# and signing key; the machine's sources themselves are left as they are.
bookworm_source() {
    # deb822 files: the first stanza whose Suites list bookworm itself.
    local f found=""
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        [ "$(basename "$f")" = tarvo-non-free.sources ] && continue
        found=$(awk '
            function flush() {
                if (uris != "" && suites ~ /(^| )bookworm( |$)/) {
                    print uris "\t" signed; found = 1; exit
                }
                uris = ""; suites = ""; signed = ""
            }
            /^[[:space:]]*$/ { flush(); next }
            /^URIs:/ { uris = $2 }
            /^Suites:/ { $1 = ""; suites = $0; sub(/^ /, "", suites) }
            /^Signed-By:/ { signed = $2 }
            END { if (!found) flush() }
        ' "$f")
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
    done
    # One-line sources: "deb [options] URI bookworm components...".
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        found=$(awk '$1 == "deb" {
            i = 2
            if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
            if ($(i + 1) == "bookworm") { print $i "\t"; exit }
        }' "$f")
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
    done
    return 0
}

enable_non_free() {
    local list=/etc/apt/sources.list.d/tarvo-non-free.sources
    [ -f "$list" ] && return 0
    local line uris signed
    line=$(bookworm_source)
    uris=${line%%$'\t'*}
    signed=${line#*$'\t'}
    if [ -z "$line" ] || [ -z "$uris" ]; then
        echo "install-deps.sh: no apt source for Debian 12 (bookworm) was found in" \
             "/etc/apt/sources.list or /etc/apt/sources.list.d/." >&2
        echo "Add the Debian archive your machine uses, for example a file" \
             "/etc/apt/sources.list.d/debian.sources with the lines" \
             "'Types: deb', 'URIs: <your Debian mirror>', 'Suites: bookworm'," \
             "'Components: main' and 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'," \
             "then run this script again." >&2
        exit 1
    fi
    {
        echo "Types: deb"
        echo "URIs: $uris"
        echo "Suites: bookworm"
        echo "Components: non-free"
        [ -n "$signed" ] && echo "Signed-By: $signed"
    } > "$list"
}

if [ ${#missing[@]} -gt 0 ]; then
    enable_non_free
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The slicer engine needs the printer definition files of the cura package.
# Only the two JSON files are taken from it; the GUI is not installed.
DEFS=/usr/share/tarvo/cura-definitions
if [ ! -f "$DEFS/fdmprinter.def.json" ] || [ ! -f "$DEFS/fdmextruder.def.json" ]; then
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    ( cd "$tmp" && { apt-get download -qq cura >/dev/null 2>&1 \
        || { apt-get update -qq && apt-get download -qq cura >/dev/null; }; } )
    dpkg -x "$tmp"/cura_*.deb "$tmp/x"
    mkdir -p "$DEFS"
    find "$tmp/x" -name 'fdmprinter.def.json' -exec cp {} "$DEFS/" \;
    find "$tmp/x" -name 'fdmextruder.def.json' -exec cp {} "$DEFS/" \;
fi

echo "dependencies installed"
