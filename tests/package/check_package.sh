#!/usr/bin/env bash
# Installs vornSDK from a build folder into a temporary prefix and builds a game of its
# own against it, as a game developer outside this repository would:
#
#   check_package.sh BUILD_DIR
#
# - the installed headers compile on their own, with no host library's headers around;
# - a game that includes <SDL.h> without asking for SDL does not compile;
# - the game in game/ builds with find_package(vornsdk) and with pkg-config, and each
#   build runs headless for a few frames and leaves a screenshot that is not blank;
# - the sources configure as a subproject of the game (add_subdirectory).
set -euo pipefail
build=$(realpath "${1:?usage: check_package.sh BUILD_DIR}")
here=$(realpath "$(dirname "$0")")
source_dir=$(realpath "$here/../..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cxx=${CXX:-c++}

fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
read -r -a cflags <<<"$(pkg-config --cflags vornsdk)"
read -r -a libs <<<"$(pkg-config --libs vornsdk)"
read -r -a shift_jis <<<"$(pkg-config --variable=shift_jis_cflags vornsdk)"

# Every installed header, all in one file, with only the package's flags (which leave
# every standard header usable).
{
    echo '#include <chrono>'
    find "$prefix/include" -name '*.h' -printf '#include "%P"\n' | sed 's|"vornsdk/|"|'
} >"$work/all_headers.cpp"
"$cxx" -std=c++20 -fsyntax-only "${cflags[@]}" "$work/all_headers.cpp" ||
    fail "the installed headers do not compile on their own"
if grep -rlE '#include *[<"](SDL|ft2build|fontconfig)' "$prefix/include"; then
    fail "installed headers include a host library"
fi
printf '#include <SDL.h>\n#include "vornsdk.h"\n' >"$work/sdl_game.cpp"
if "$cxx" -std=c++20 -fsyntax-only "${cflags[@]}" "$work/sdl_game.cpp" 2>/dev/null; then
    fail "a game sees SDL's headers through the package"
fi

# Runs a built game headless and checks the screenshot of its last frame.
run_game() {
    local program=$1 shot=$work/$(basename "$1").png
    (cd "$(dirname "$program")" && "$program" --headless --frames 5 --screenshot "$shot") ||
        fail "$program ended with status $?"
    [[ -s $shot ]] || fail "$program left no screenshot"
    if command -v convert >/dev/null; then
        local colours
        colours=$(convert "$shot" -format %k info:)
        ((colours > 1)) || fail "$program's screenshot shows $colours colour"
    fi
    echo "$program: ran, screenshot $(identify -format %wx%h "$shot" 2>/dev/null || echo saved)"
}

cmake -S "$here/game" -B "$work/cmake-game" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
if grep -q 'SDL2' "$work/cmake-game/compile_commands.json"; then
    fail "find_package(vornsdk) hands SDL's include folder to the game"
fi
cmake --build "$work/cmake-game" >/dev/null
run_game "$work/cmake-game/first_game"

mkdir -p "$work/pc-game"
"$cxx" -std=c++20 "$here/game/main.cpp" "${cflags[@]}" "${shift_jis[@]}" "${libs[@]}" \
    -o "$work/pc-game/first_game"
run_game "$work/pc-game/first_game"

# As a subproject the sources configure from the game's own folder, the project's
# samples and tests included.
cmake -S "$here/game" -B "$work/sub-game" -G Ninja -DVORNSDK_SOURCE="$source_dir" \
    -DVORN_TESTS=ON >/dev/null || fail "vornSDK does not configure as a subproject"
echo "package: installed, built both ways, ran; configures as a subproject"
