#!/bin/bash
# The code compiled for AVX must run only where the processor has it: in the files that hold the
# wide kernels, AVX instructions may appear only in the kernels (called after a check of the
# processor) and in code of their own namespaces and of the AVX-only type DoubleQuad, and those
# files may leave behind no copy of other shared inline code that the linker could pick for
# everyone.
#   check-wide-objects.sh <shared-code archive>
set -eu
archive=$(realpath "$1")
allowed='symmetricsums::wide|duckestimates::|modulatedreads::|tapsum::|DoubleQuad'

members=$(ar t "$archive" | grep 'Wide\.cpp\.o$' || true)
[ -n "$members" ] || { echo "no wide objects in $archive"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
status=0
for member in $members; do
    ar x "$archive" "$member"

    # Weak definitions of code (W, w) or unique globals (u) would be shared with other files.
    weak=$(nm -C --defined-only "$member" | awk -v allowed="$allowed" '$2 ~ /^[Wwu]$/ && $0 !~ allowed' || true)
    if [ -n "$weak" ]; then
        echo "$member defines shared inline code:"; echo "$weak"; status=1
    fi

    # Every function that uses AVX (VEX-encoded instructions start with v) must be allowed.
    offenders=$(objdump -d -C --no-show-raw-insn "$member" | awk -v allowed="$allowed" '
        /^[0-9a-f]+ <.*>:$/ { name = substr ($0, index ($0, "<") + 1); sub (/>:$/, "", name); next }
        NF >= 2 && $2 ~ /^v/ && name !~ allowed { print name }' | sort -u)
    if [ -n "$offenders" ]; then
        echo "$member has AVX instructions outside the wide kernels:"; echo "$offenders"; status=1
    fi
done
[ $status -eq 0 ] && echo "wide objects: $(echo $members | wc -w) checked"
exit $status
