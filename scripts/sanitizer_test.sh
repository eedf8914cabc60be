#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (clang) in build-asan and
# runs them under Xvfb, without the fuzz run and the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
# Recoverable UBSan, so that the suppressions apply; the first report still stops the test.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/scripts/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1"
# Mesa's software driver, preloaded into the tests so that it stays loaded to the end and
# leak reports can name it.
driver=$(dpkg -L libgl1-mesa-dri | grep -m1 '/swrast_dri\.so$' || true)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVELLUMA_BUILD_BENCH=OFF -DVELLUMA_BUILD_GUI_TESTS=ON -DVELLUMA_WERROR=ON
cmake --build build-asan -j"$jobs"
cd build-asan
# The library tests in parallel, then the module and window tests one at a time: several
# instrumented views repainting at once starve each other's event loops.
xvfb-run -a -s "-screen 0 1280x1024x24" env LD_PRELOAD="$driver" \
  ctest --output-on-failure -j"$jobs" --timeout 300 -E '^animation_fuzz$' \
  -LE gui
xvfb-run -a -s "-screen 0 1280x1024x24" env LD_PRELOAD="$driver" \
  ctest --output-on-failure -j1 --timeout 300 -L gui
