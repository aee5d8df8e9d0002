# Sourced by the scripts: their one way of taking a number from the
# environment.
#
#   number_setting NAME LOWEST HIGHEST DEFAULT
#
# Unset or empty, variable NAME takes DEFAULT. Otherwise its value must be
# plain decimal digits (no sign, blank, point, exponent or base prefix)
# naming a whole number from LOWEST to HIGHEST; it is then written back
# without leading zeros. Any other value stops the calling script (exit 2)
# with a message naming the variable, its value and the range.
number_setting() {
    local name=$1 lowest=$2 highest=$3 default=$4
    local value=${!name:-}
    if [ -z "$value" ]; then
        printf -v "$name" '%s' "$default"
        return 0
    fi
    # At most 18 digits after the leading zeros, so bash's 64-bit numbers
    # hold it.
    local digits=${value#"${value%%[!0]*}"}
    if [[ "$value" =~ ^[0-9]+$ ]] && [ "${#digits}" -le 18 ] \
        && [ "$((10#${digits:-0}))" -ge "$lowest" ] && [ "$((10#${digits:-0}))" -le "$highest" ]; then
        printf -v "$name" '%s' "$((10#${digits:-0}))"
        return 0
    fi
    echo "$(basename "$0"): $name is '$value', not a whole number from $lowest to $highest" >&2
    exit 2
}
