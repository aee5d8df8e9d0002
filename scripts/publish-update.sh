#!/usr/bin/env bash
# Publishes a build of Tarvo as the update the updater downloads.
#
#   scripts/publish-update.sh [--replace] VERSION [APP_DIR [SERVICE_DATA_DIR]]
#
# VERSION is the version being published: numbers joined by dots, such as
# 2.1.0 (at most eight numbers of at most nine digits). It is signed together
# with the archive, and the updater installs the archive only over an older
# version. The archive carries the record "tarvo-installed.version" holding
# VERSION, so a program folder unpacked from it is at VERSION and takes no
# older or equal update either. A freshly built folder is at the version it
# was built as (the build setting TARVO_VERSION, 2019.05.20 unless set), so
# an update for such folders needs a newer VERSION. APP_DIR is the application folder to pack (default: build-release/bin, the
# run command's build); SERVICE_DATA_DIR the local web service's data folder
# (default: the run command's, ${XDG_DATA_HOME:-~/.local/share}/tarvo-webservice).
# The archive "tarvo2_updater.7z" and its signature "tarvo2_updater.7z.sig"
# go into its updates/ folder, from where the service serves them; run the
# script as the service's account, whose alone the folder and they are.
#
# A version that is not newer than the one published there already is
# refused, since no program that took the published update installs it:
# publish a newer VERSION, or pass --replace to put it in the published
# one's place all the same.
#
# The publisher's key pair lives in ${XDG_DATA_HOME:-~/.local/share}/tarvo-publisher
# (TARVO_PUBLISHER_DIR chooses another folder): "update-key.secret", readable
# by its owner only and made on first use, and "update-key.pub". The public
# key is copied into APP_DIR before packing, so the published program's own
# updater trusts the next update signed with the same key. Keep the secret
# key out of the repository and out of any served folder; the script refuses
# a key folder inside either.
set -euo pipefail

usage() {
    echo "usage: publish-update.sh [--replace] VERSION [APP_DIR [SERVICE_DATA_DIR]]" >&2
    echo "       VERSION: numbers joined by dots, such as 2.1.0" >&2
    echo "       --replace: publish VERSION even where the same or a newer one is published" >&2
    exit 2
}
REPLACE=0
if [ "${1:-}" = --replace ]; then
    REPLACE=1
    shift
fi
[ $# -ge 1 ] && [ $# -le 3 ] || usage
VERSION=$1
[[ $VERSION =~ ^[0-9]{1,9}(\.[0-9]{1,9}){0,7}$ ]] || usage

REPO=$(cd "$(dirname "$0")/.." && pwd)
DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
APP_DIR=${2:-$REPO/build-release/bin}
SERVICE_DIR=${3:-$DATA_HOME/tarvo-webservice}
KEY_DIR=${TARVO_PUBLISHER_DIR:-$DATA_HOME/tarvo-publisher}
SIGNER=${TARVO_UPDATE_SIGN:-$APP_DIR/tarvo-update-sign}

die() { echo "publish-update.sh: $*" >&2; exit 1; }

# Prints -1, 0 or 1 as version $1 is older than, the same as or newer than
# $2, number by number, missing numbers counting as 0 (as the updater
# compares them).
compare_versions() {
    local -a a b
    IFS=. read -ra a <<<"$1"
    IFS=. read -ra b <<<"$2"
    local i x y
    for ((i = 0; i < 8; i++)); do
        x=$((10#${a[i]:-0}))
        y=$((10#${b[i]:-0}))
        if ((x != y)); then
            ((x < y)) && echo -1 || echo 1
            return
        fi
    done
    echo 0
}

[ -d "$APP_DIR" ] || die "no application folder at $APP_DIR (build it first: scripts/run.sh or scripts/build.sh)"
[ -x "$APP_DIR/Tarvo" ] || die "$APP_DIR holds no Tarvo program"
[ -x "$SIGNER" ] || die "the signing tool $SIGNER is missing (it is built with the program)"
command -v 7z >/dev/null 2>&1 || die "7z is missing (Debian package p7zip-full)"

APP_DIR=$(realpath "$APP_DIR")
# The service's data folder is its account's alone: what is made there here
# is too.
(umask 077 && mkdir -p "$SERVICE_DIR/updates")
SERVICE_DIR=$(realpath "$SERVICE_DIR")

# The version published there already, from its signature's first line.
PUBLISHED_SIG=$SERVICE_DIR/updates/tarvo2_updater.7z.sig
if [ "$REPLACE" = 0 ] && [ -f "$PUBLISHED_SIG" ]; then
    PUBLISHED=$(sed -n '1s/^version \([0-9][0-9.]*\)$/\1/p' "$PUBLISHED_SIG")
    if [[ $PUBLISHED =~ ^[0-9]{1,9}(\.[0-9]{1,9}){0,7}$ ]]; then
        case $(compare_versions "$VERSION" "$PUBLISHED") in
        0) die "version $VERSION is already published in $SERVICE_DIR/updates; no installed program takes it again. Publish a newer version, or pass --replace to publish it again." ;;
        -1) die "version $PUBLISHED, newer than $VERSION, is published in $SERVICE_DIR/updates; no program that took it installs $VERSION. Publish a newer version, or pass --replace to publish $VERSION in its place." ;;
        esac
    fi
fi

KEY_REAL=$(realpath -m "$KEY_DIR")
inside() { case "$1/" in "$2"/*) return 0 ;; *) return 1 ;; esac; }
for served in "$REPO" "$APP_DIR" "$SERVICE_DIR"; do
    if inside "$KEY_REAL" "$served"; then
        die "the key folder $KEY_REAL lies inside $served; choose another TARVO_PUBLISHER_DIR"
    fi
done

# The updater refuses archives holding links; say so before packing.
if [ -n "$(find "$APP_DIR" -type l -print -quit)" ]; then
    die "$APP_DIR holds symbolic links, which an update cannot carry"
fi

SECRET=$KEY_DIR/update-key.secret
PUBLIC=$KEY_DIR/update-key.pub
if [ ! -f "$SECRET" ]; then
    (umask 077 && mkdir -p "$KEY_DIR")
    "$SIGNER" keygen "$SECRET" "$PUBLIC"
    echo "publish-update.sh: made a new key pair in $KEY_DIR"
elif [ ! -f "$PUBLIC" ]; then
    "$SIGNER" public "$SECRET" "$PUBLIC"
fi
cp "$PUBLIC" "$APP_DIR/update-key.pub"

WORK=$(mktemp -d "$SERVICE_DIR/updates/.publish.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
ARCHIVE=$WORK/tarvo2_updater.7z
# The service and the signing tool are the publisher's, not the user's; the
# folder's own record of an installed version gives way to VERSION's; the
# lock file of a program or updater at work there is no part of it.
(cd "$APP_DIR" && 7z a -t7z -bd -y "$ARCHIVE" . '-x!tarvo-webservice' '-x!tarvo-update-sign' \
    '-x!tarvo-installed.version' '-x!.tarvo-lock' >/dev/null)
mkdir "$WORK/record"
printf '%s\n' "$VERSION" >"$WORK/record/tarvo-installed.version"
(cd "$WORK/record" && 7z a -t7z -bd -y "$ARCHIVE" tarvo-installed.version >/dev/null)
"$SIGNER" sign "$SECRET" "$VERSION" "$ARCHIVE" "$ARCHIVE.sig"
"$SIGNER" verify "$PUBLIC" "$ARCHIVE" "$ARCHIVE.sig" >/dev/null

chmod 600 "$ARCHIVE" "$ARCHIVE.sig"
mv -f "$ARCHIVE" "$SERVICE_DIR/updates/tarvo2_updater.7z"
mv -f "$ARCHIVE.sig" "$SERVICE_DIR/updates/tarvo2_updater.7z.sig"
echo "publish-update.sh: published $APP_DIR as version $VERSION in $SERVICE_DIR/updates/tarvo2_updater.7z ($(stat -c %s "$SERVICE_DIR/updates/tarvo2_updater.7z") bytes)"
