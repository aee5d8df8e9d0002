# Sourced by the scripts that run in steps: their one way of taking the step
# from their first argument.
#
#   script_step ARGUMENT STEP...
#
# An empty ARGUMENT sets STEP to "all"; one of the STEPs named sets STEP to
# it. Anything else stops the calling script (exit 2) with a message naming
# the argument and the steps it takes.
script_step() {
    local argument=$1
    shift
    STEP=all
    [ -z "$argument" ] && return 0
    local step
    for step in "$@"; do
        if [ "$argument" = "$step" ]; then
            STEP=$step
            return 0
        fi
    done
    echo "$(basename "$0"): the step is '$argument', not one of: $*" >&2
    exit 2
}
