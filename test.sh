#!/usr/bin/env bash
# Installs what is missing, then runs CI's stages in this order and prints the time
# each one took. Every stage fails on what it finds; compiler warnings are errors.
#
#   format   clang-format over the tracked C and C++ sources, and the platform layer's
#            include graph (no cycle, no service including the testing controls)
#   build    the optimised build and every test
#   package  the package installed into a temporary prefix, and a game of its own built
#            against it with CMake and with pkg-config and run headless
#   clang    a clang build of everything, the fuzz targets with their sanitizers
#            included. Its tests do not run: clang keeps string literals in UTF-8 and
#            the tests compare Shift-JIS text; the GCC builds run them all
#   tidy     clang-tidy over platform/ and sdk/, with the clang build's compile commands
#   fuzz     each fuzz target for a minute from its seed corpus, under ASan+UBSan
#   asan     every test under AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan     every test but the end-to-end ones under ThreadSanitizer
#
#   ./test.sh [STAGE...]   runs only the stages named (package needs the build stage's
#                          build, fuzz the clang stage's)
set -euo pipefail
cd "$(dirname "$0")"
all_stages=(format build package clang tidy fuzz asan tsan)
if (($#)); then stages=("$@"); else stages=("${all_stages[@]}"); fi
for stage in "${stages[@]}"; do
  [[ " ${all_stages[*]} " == *" $stage "* ]] || { echo "unknown stage: $stage" >&2; exit 2; }
done

tools/install-deps.sh
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

stage_format() {
  .ci/format.sh
  tools/check-includes.py
}

stage_build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_WERROR=ON >/dev/null
  cmake --build build -j"$jobs"
  ctest --test-dir build --output-on-failure -j"$jobs"
}

stage_package() { tests/package/check_package.sh build; }

configure_clang() {
  CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORN_WERROR=ON -DVORN_FUZZ=ON >/dev/null
}

stage_clang() {
  configure_clang
  cmake --build build-clang -j"$jobs"
}

stage_tidy() {
  configure_clang
  .ci/tidy.sh build-clang
}

stage_fuzz() { .ci/fuzz.sh build-clang "${VORN_FUZZ_SECONDS:-60}"; }

stage_asan() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN_BENCH=OFF \
    -DVORN_WERROR=ON -DVORN_SANITIZE=address,undefined >/dev/null
  cmake --build build-asan -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
}

stage_tsan() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN_BENCH=OFF \
    -DVORN_WERROR=ON -DVORN_SANITIZE=thread >/dev/null
  cmake --build build-tsan -j"$jobs"
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j"$jobs" -LE e2e
}

# Each stage runs with errexit in force; the exit trap names a stage that failed.
timings=()
current=
started=$SECONDS
report() {
  local status=$?
  for line in "${timings[@]}"; do echo "$line"; done
  if ((status)) && [[ -n $current ]]; then
    echo "stage $current FAILED after $((SECONDS - started)) s"
  fi
}
trap report EXIT
for stage in "${stages[@]}"; do
  current=$stage
  started=$SECONDS
  echo "=== stage $stage"
  "stage_$stage"
  timings+=("$(printf 'stage %-8s %5d s' "$stage" $((SECONDS - started)))")
  echo "${timings[-1]}"
done
current=
echo "all stages passed"
