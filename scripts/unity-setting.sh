# Sourced by the build scripts: sets UNITY to the CMake option that compiles
# each target's sources in batches (a unity build, several times faster
# from scratch), as TARVO_UNITY_BUILD says: ON (the default) or OFF, which
# compiles each file on its own so that a change recompiles only its file
# (for work on the code). Any other value stops the calling script (exit 2).
case "${TARVO_UNITY_BUILD:-ON}" in
    ON | OFF) UNITY=(-DTARVO_UNITY_BUILD="${TARVO_UNITY_BUILD:-ON}") ;;
    *)
        echo "$(basename "$0"): TARVO_UNITY_BUILD is '$TARVO_UNITY_BUILD', not ON or OFF" >&2
        exit 2
        ;;
esac
