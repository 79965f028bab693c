#!/usr/bin/env bash
# clang-tidy with the checked-in .clang-tidy over the platform layer and the SDK: every
# finding fails. It reads the compile commands of a clang build folder:
#
#   .ci/tidy.sh BUILD_DIR
#
# The files are checked two at a time, as many as the machine has cores.
set -euo pipefail
build=$(realpath "${1:?usage: tidy.sh BUILD_DIR}")
cd "$(dirname "$0")/.."
[[ -f $build/compile_commands.json ]] || { echo "no compile_commands.json in $build" >&2; exit 1; }
git ls-files -z 'platform/*.cpp' 'sdk/*.cpp' |
    xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build" --quiet --warnings-as-errors='*'
