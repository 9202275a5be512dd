#!/usr/bin/env bash
# Installs every Debian package the plug-in, its tests and CI need, then builds.
#   scripts/setup.sh install   build the VST3 and copy it into ~/.vst3 (the build folder is configured
#                              with the tests, tools and benchmark too, so that each can be built
#                              from it by name)
#   scripts/setup.sh test      build everything and run the whole test suite, then build the unit
#                              tests with AddressSanitizer and UndefinedBehaviorSanitizer (in
#                              build-asan) and run them again; any sanitizer report fails the run
# Safe to run again: apt-get skips what is installed, the build is incremental (ccache).
set -euo pipefail

mode="${1:-test}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${K746_BUILD_DIR:-$root/build}"
asan_build="${K746_ASAN_BUILD_DIR:-$root/build-asan}"

packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source juce-tools
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxcomposite-dev libxrender-dev libgl-dev libasound2-dev libjack-jackd2-dev
    libcurl4-openssl-dev
    xvfb xauth fonts-dejavu-core fonts-roboto-unhinted imagemagick x11-apps
)

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

export CCACHE_BASEDIR="$root"
jobs="$(nproc)"

configure() {
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release "${@:2}"
}

case "$mode" in
    install)
        # Only the plug-in is built; the other targets are there for `cmake --build build --target ...`.
        configure "$build" -DK746_BUILD_TESTS=ON -DK746_BUILD_BENCH=ON
        cmake --build "$build" -j "$jobs" --target K746OsmeraVinthal_VST3
        mkdir -p "$HOME/.vst3"
        rm -rf "$HOME/.vst3/K746 Osmera Vinthal.vst3"
        cp -r "$build/K746OsmeraVinthal_artefacts/Release/VST3/K746 Osmera Vinthal.vst3" "$HOME/.vst3/"
        echo "Installed: $HOME/.vst3/K746 Osmera Vinthal.vst3"
        ;;
    test)
        # Said every time: a folder configured by hand may have cached the tests switched off.
        configure "$build" -DK746_BUILD_TESTS=ON -DK746_BUILD_BENCH=ON
        cmake --build "$build" -j "$jobs"
        # Window tests need a display; xvfb-run gives every run a private one. A run that finds no
        # tests is a failure, not a pass.
        xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --no-tests=error --output-on-failure -j "$jobs"

        # The unit tests again with AddressSanitizer and UndefinedBehaviorSanitizer. -O1 keeps the
        # sanitized build of every JUCE module affordable; line tables are enough for readable
        # reports. Every report aborts its test process, and so fails ctest.
        cmake -S "$root" -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
            -DK746_SANITIZE=ON -DK746_BUILD_TESTS=ON -DK746_BUILD_BENCH=OFF -DK746_PREBUILT_ART_DIR="$build/resources/art"
        cmake --build "$asan_build" -j "$jobs" --target k746_unit_tests
        ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
            xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$asan_build" -L unit --no-tests=error --output-on-failure -j "$jobs"
        ;;
    *)
        echo "usage: $0 install|test" >&2
        exit 2
        ;;
esac
