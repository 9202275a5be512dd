#!/usr/bin/env bash
# Screenshots of the editor's views in real windows under Xvfb, into the build folder:
#   scripts/screenshots.sh [build folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
tool="$build/tests/k746_screenshot"
out="$build/screenshots"
mkdir -p "$out"

shot() { # view width height name
    xvfb-run -a -s "-screen 0 2200x1400x24" bash -c '
        "$0" "$1" "$2" "$3" 9 & pid=$!
        sleep 6
        import -window root -crop "$2x$3+0+0" +repage "$4"
        wait $pid' "$tool" "$1" "$2" "$3" "$out/$4.png"
    echo "$out/$4.png"
}

shot editor 1001 609 editor
shot editor 1600 973 editor-large
shot editor-reverb-first 1001 609 editor-reverb-first
shot about 1001 609 editor-about
shot editor-clock-readout 1001 609 editor-clock-readout
shot delay 410 609 delay-panel
shot reverb 410 609 reverb-panel
shot delay 820 1218 delay-panel-design-size
shot reverb 820 1218 reverb-panel-design-size
