#!/bin/bash
# The code compiled for AVX must run only where the processor has it: in the files that hold the
# wide kernels, AVX instructions may appear only in the kernels (called after a check of the
# processor) and in code of their own namespaces and of the AVX-only type DoubleQuad, and those
# files may leave behind no copy of other shared inline code that the linker could pick for
# everyone. Any tool that fails or reads nothing fails the check.
#   check-wide-objects.sh <shared-code archive>
set -euo pipefail
fail() { echo "check-wide-objects: $*" >&2; exit 1; }

[ $# -eq 1 ] || fail "usage: $0 <shared-code archive>"
archive=$(realpath "$1") || fail "no archive $1"
allowed='symmetricsums::wide|duckestimates::|modulatedreads::|tapsum::|DoubleQuad'

listing=$(ar t "$archive") || fail "ar cannot list $archive"
members=$(printf '%s\n' "$listing" | grep 'Wide\.cpp\.o$') || fail "no wide objects in $archive"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
status=0
kernels=0
for member in $members; do
    ar x "$archive" "$member" || fail "ar cannot extract $member"

    # Weak definitions of code (W, w) or unique globals (u) would be shared with other files.
    symbols=$(nm -C --defined-only "$member") || fail "nm failed on $member"
    [ -n "$symbols" ] || fail "nm found no symbols in $member"
    weak=$(printf '%s\n' "$symbols" | awk -v allowed="$allowed" '$2 ~ /^[Wwu]$/ && $0 !~ allowed')
    if [ -n "$weak" ]; then
        echo "$member defines shared inline code:"; echo "$weak"; status=1
    fi

    # Every function that uses AVX (VEX-encoded instructions start with v) must be allowed.
    disassembly=$(objdump -d -C --no-show-raw-insn "$member") || fail "objdump failed on $member"
    functions=$(printf '%s\n' "$disassembly" | grep -c '^[0-9a-f]* <.*>:$') || fail "objdump found no code in $member"
    kernels=$((kernels + functions))
    offenders=$(printf '%s\n' "$disassembly" | awk -v allowed="$allowed" '
        /^[0-9a-f]+ <.*>:$/ { name = substr ($0, index ($0, "<") + 1); sub (/>:$/, "", name); next }
        NF >= 2 && $2 ~ /^v/ && name !~ allowed { print name }' | sort -u)
    if [ -n "$offenders" ]; then
        echo "$member has AVX instructions outside the wide kernels:"; echo "$offenders"; status=1
    fi
done
[ $status -eq 0 ] && echo "wide objects: $(echo $members | wc -w) checked, $kernels functions"
exit $status
